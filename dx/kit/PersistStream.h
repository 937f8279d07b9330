// The IPersistStream frame: the class id, the dirty flag, and the version
// header before the body, which the derived object writes and reads under
// its lock.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "dx/kit/CriticalSection.h"
#include "dx/StateStream.h"

namespace corvane::dx::kit {

// The state stream's byte interfaces over a COM stream.
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(IStream* stream) : stream_(stream) {}
    HRESULT write(const void* data, ULONG size, ULONG* written) override { return stream_->Write(data, size, written); }

private:
    IStream* stream_;
};

class StreamSource final : public ByteSource {
public:
    explicit StreamSource(IStream* stream) : stream_(stream) {}
    HRESULT read(void* data, ULONG size, ULONG* got) override { return stream_->Read(data, size, got); }

private:
    IStream* stream_;
};

class PersistStream : public IPersistStream {
public:
    PersistStream(CriticalSection& lock, const CLSID& clsid) : lock_(lock), clsid_(clsid) {}
    virtual ~PersistStream() = default;

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;

    // The body after the header.
    virtual int persistSize() = 0;
    virtual HRESULT persistLoad(IStream* stream) = 0;
    virtual HRESULT persistSave(IStream* stream) = 0;

private:
    CriticalSection& lock_;
    const CLSID clsid_;
    bool dirty_ = false;
};

}  // namespace corvane::dx::kit
