// The IPersistStream frame: the class id, the dirty flag, and a version
// header of twelve UTF-16 code units ("%011d ") before the body, which the
// derived object writes and reads under its lock.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "kit/CriticalSection.h"

namespace corvane::dx::kit {

constexpr int kHeaderUnits = 12;

class PersistStream : public IPersistStream {
public:
    PersistStream(CriticalSection& lock, const CLSID& clsid) : lock_(lock), clsid_(clsid) {}
    virtual ~PersistStream() = default;

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;

    static constexpr int kHeaderBytes = kHeaderUnits * 2;

    // The body after the header.
    virtual int persistSize() = 0;
    virtual HRESULT persistLoad(IStream* stream) = 0;
    virtual HRESULT persistSave(IStream* stream) = 0;

    int fileVersion() const { return fileVersion_; }

private:
    CriticalSection& lock_;
    const CLSID clsid_;
    bool dirty_ = false;
    int fileVersion_ = 0;
};

// The version header: writes "%011d " as UTF-16, reads an optional sign and
// digits ended by zero, tab, line feed, carriage return or a blank;
// anything else is VFW_E_INVALID_FILE_FORMAT.
HRESULT writeVersionHeader(IStream* stream, int version);
HRESULT readVersionHeader(IStream* stream, int& version);

}  // namespace corvane::dx::kit
