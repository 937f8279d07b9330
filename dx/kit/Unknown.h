// Reference counting and interface lookup shared by every COM object of the
// DirectX plug-in. An object derives from ComObject<its interfaces...> and
// answers its own interfaces in NonDelegatingQueryInterface; the IUnknown
// methods of all its interfaces go to the controlling unknown, which is the
// aggregating object when there is one and the object's own inner unknown
// otherwise. So an object created inside another shares the outer object's
// identity and lifetime, as COM aggregation requires.
#pragma once

#include <atomic>

#include "ComTypes.h"

namespace corvane::dx {

// The inner unknown: same slots as IUnknown, reached only by the owner.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class Unknown : public INonDelegatingUnknown {
public:
    // outer: the aggregating object's unknown, not counted; null when the
    // object stands alone. The count starts at 0: the creator's first
    // QueryInterface takes the first reference.
    explicit Unknown(IUnknown* outer);
    virtual ~Unknown();
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    // Answers IUnknown with the inner unknown; anything else E_NOINTERFACE.
    // Objects override it for their interfaces and call it last.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    IUnknown* controllingUnknown() const { return owner_; }
    IUnknown* innerUnknown() { return reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this)); }

    // COM objects of the module alive now (for DllCanUnloadNow).
    static LONG liveObjects() { return live_.load(); }

protected:
    // Hands out an interface of this object with a reference added.
    static HRESULT answer(IUnknown* iface, void** object) {
        *object = iface;
        iface->AddRef();
        return S_OK;
    }

private:
    IUnknown* owner_;
    std::atomic<LONG> count_{0};
    static std::atomic<LONG> live_;
};

// IUnknown of every listed interface, sent to the controlling unknown. One
// override serves all the interfaces, since each of them derives from IUnknown.
template <class... Interfaces>
class ComObject : public Unknown, public Interfaces... {
public:
    using Unknown::Unknown;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return controllingUnknown()->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return controllingUnknown()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return controllingUnknown()->Release(); }
};

}  // namespace corvane::dx
