#include "kit/PersistStream.h"

#include <cstdio>

#include <dshow.h>

namespace corvane::dx::kit {

HRESULT writeVersionHeader(IStream* stream, int version) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%011d ", version);
    WCHAR text[kHeaderUnits];
    for (int i = 0; i < kHeaderUnits; ++i) text[i] = static_cast<unsigned char>(digits[i]);
    ULONG written = 0;
    const HRESULT hr = stream->Write(text, sizeof text, &written);
    if (FAILED(hr)) return hr;
    return written == sizeof text ? S_OK : E_FAIL;
}

HRESULT readVersionHeader(IStream* stream, int& version) {
    long long value = 0;
    bool negative = false;
    for (bool first = true;; first = false) {
        WCHAR unit = 0;
        ULONG read = 0;
        const HRESULT hr = stream->Read(&unit, sizeof unit, &read);
        if (FAILED(hr)) return hr;
        if (read != sizeof unit) return E_FAIL;
        if (first && unit == L'-') {
            negative = true;
        } else if (unit >= L'0' && unit <= L'9') {
            if (value < 0x7FFFFFFF) value = value * 10 + (unit - L'0');
        } else if (unit == 0 || unit == L'\t' || unit == L'\n' || unit == L'\r' || unit == L' ') {
            break;
        } else {
            return VFW_E_INVALID_FILE_FORMAT;
        }
    }
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    version = static_cast<int>(negative ? -value : value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PersistStream::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PersistStream::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    int version = 0;
    const HRESULT hr = readVersionHeader(stream, version);
    if (FAILED(hr)) return hr;
    fileVersion_ = version;
    AutoLock hold(lock_);
    return persistLoad(stream);
}

HRESULT STDMETHODCALLTYPE PersistStream::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    HRESULT hr = writeVersionHeader(stream, 0);
    if (FAILED(hr)) return hr;
    {
        AutoLock hold(lock_);
        hr = persistSave(stream);
    }
    if (SUCCEEDED(hr)) dirty_ = !clearDirty;
    return hr;
}

HRESULT STDMETHODCALLTYPE PersistStream::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = static_cast<ULONGLONG>(kHeaderBytes + persistSize());
    return S_OK;
}

}  // namespace corvane::dx::kit
