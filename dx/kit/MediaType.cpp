#include "dx/kit/MediaType.h"

namespace corvane::dx::kit {

void freeMediaType(AM_MEDIA_TYPE& type) {
    if (type.cbFormat != 0 || type.pbFormat) CoTaskMemFree(type.pbFormat);
    type.cbFormat = 0;
    type.pbFormat = nullptr;
    if (type.pUnk) type.pUnk->Release();
    type.pUnk = nullptr;
}

HRESULT copyMediaType(AM_MEDIA_TYPE& to, const AM_MEDIA_TYPE& from) {
    to = from;
    if (from.pUnk) from.pUnk->AddRef();
    if (from.cbFormat == 0 || !from.pbFormat) {
        to.cbFormat = 0;
        to.pbFormat = nullptr;
        return S_OK;
    }
    to.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(from.cbFormat));
    if (!to.pbFormat) {
        to.cbFormat = 0;
        return E_OUTOFMEMORY;
    }
    CopyMemory(to.pbFormat, from.pbFormat, from.cbFormat);
    return S_OK;
}

AM_MEDIA_TYPE* createMediaType(const AM_MEDIA_TYPE& from) {
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type) return nullptr;
    if (FAILED(copyMediaType(*type, from))) {
        freeMediaType(*type);
        CoTaskMemFree(type);
        return nullptr;
    }
    return type;
}

void deleteMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return;
    freeMediaType(*type);
    CoTaskMemFree(type);
}

MediaType& MediaType::operator=(const MediaType& other) {
    if (this != &other) set(other.type_);
    return *this;
}

HRESULT MediaType::set(const AM_MEDIA_TYPE& from) {
    AM_MEDIA_TYPE copy{};
    const HRESULT hr = copyMediaType(copy, from);
    if (FAILED(hr)) {
        freeMediaType(copy);
        return hr;
    }
    freeMediaType(type_);
    type_ = copy;
    return S_OK;
}

void MediaType::clear() {
    freeMediaType(type_);
    type_ = AM_MEDIA_TYPE{};
}

}  // namespace corvane::dx::kit
