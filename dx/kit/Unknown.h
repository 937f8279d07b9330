// The inner, non-delegating IUnknown of an object that may be aggregated.
// Its interfaces forward QueryInterface, AddRef and Release to owner(): the
// outer object when aggregated, else this inner unknown.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace corvane::dx::kit {

struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class Unknown : public INonDelegatingUnknown {
public:
    explicit Unknown(IUnknown* outer)
        : owner_(outer ? outer : reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this))) {}
    virtual ~Unknown() = default;
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    IUnknown* owner() const { return owner_; }

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown)) return answer(static_cast<INonDelegatingUnknown*>(this), out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            // A release during destruction (an aggregate's cached pointer) must not recurse.
            references_ = 1;
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // Hands out one interface of this object with a reference.
    template <class Interface>
    static HRESULT answer(Interface* itf, void** out) {
        *out = itf;
        reinterpret_cast<IUnknown*>(itf)->AddRef();
        return S_OK;
    }

private:
    IUnknown* const owner_;
    LONG references_ = 0;
};

}  // namespace corvane::dx::kit

// IUnknown of an interface implemented by a class derived from Unknown.
#define CORVANE_DELEGATING_UNKNOWN                                                                     \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {                        \
        return owner()->QueryInterface(iid, out);                                                      \
    }                                                                                                  \
    ULONG STDMETHODCALLTYPE AddRef() override { return owner()->AddRef(); }                           \
    ULONG STDMETHODCALLTYPE Release() override { return owner()->Release(); }
