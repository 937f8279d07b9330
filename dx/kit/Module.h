// The server's counts of live objects and of client locks, which decide
// whether the library may be unloaded, and the module handle.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace corvane::dx::kit {

void setModuleHandle(HINSTANCE module);
HINSTANCE moduleHandle();

void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
// True while an object lives or a client holds a lock.
bool serverInUse();

// Objects the server hands out that are not COM objects of Unknown's kind
// (class factories, enumerators) count themselves for their lifetime.
class ServerObject {
public:
    ServerObject() { objectCreated(); }
    ServerObject(const ServerObject&) { objectCreated(); }
    ~ServerObject() { objectDestroyed(); }
};

// A small object of one interface with its own count, not aggregated.
template <class Interface, const IID& kIid>
class SimpleObject : public Interface, private ServerObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~SimpleObject() = default;

private:
    LONG references_ = 1;
};

}  // namespace corvane::dx::kit
