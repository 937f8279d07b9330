#include "kit/Enumerators.h"

#include <new>

namespace corvane::dx::kit {

PinEnum::PinEnum(std::vector<IPin*> pins, size_t position) : pins_(std::move(pins)), position_(position) {
    for (IPin* pin : pins_) pin->AddRef();
}

PinEnum::~PinEnum() {
    for (IPin* pin : pins_) pin->Release();
}

HRESULT STDMETHODCALLTYPE PinEnum::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins)) {
        *out = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE PinEnum::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE PinEnum::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE PinEnum::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins) return E_POINTER;
    if (!fetched && count != 1) return E_INVALIDARG;
    ULONG given = 0;
    while (given < count && position_ < pins_.size()) {
        pins[given] = pins_[position_++];
        pins[given++]->AddRef();
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE PinEnum::Skip(ULONG count) {
    const size_t left = pins_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE PinEnum::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PinEnum::Clone(IEnumPins** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) PinEnum(pins_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE MediaTypeEnum::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumMediaTypes)) {
        *out = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MediaTypeEnum::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE MediaTypeEnum::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE MediaTypeEnum::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (!types) return E_POINTER;
    if (!fetched && count != 1) return E_INVALIDARG;
    ULONG given = 0;
    while (given < count && position_ < types_.size()) {
        AM_MEDIA_TYPE* copy = createMediaType(types_[position_].get());
        if (!copy) break;
        types[given++] = copy;
        ++position_;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE MediaTypeEnum::Skip(ULONG count) {
    const size_t left = types_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE MediaTypeEnum::Reset() {
    position_ = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaTypeEnum::Clone(IEnumMediaTypes** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) MediaTypeEnum(types_, position_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace corvane::dx::kit
