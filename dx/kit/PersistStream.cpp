#include "dx/kit/PersistStream.h"

namespace corvane::dx::kit {

HRESULT STDMETHODCALLTYPE PersistStream::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PersistStream::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    StreamSource source(stream);
    const HRESULT hr = readVersionHeader(source);
    if (FAILED(hr)) return hr;
    AutoLock hold(lock_);
    return persistLoad(stream);
}

HRESULT STDMETHODCALLTYPE PersistStream::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    StreamSink sink(stream);
    HRESULT hr = writeVersionHeader(sink);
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
    size->QuadPart = static_cast<ULONGLONG>(kVersionHeaderSize) + static_cast<ULONGLONG>(persistSize());
    return S_OK;
}

}  // namespace corvane::dx::kit
