// Reference counting and interface lookup shared by every COM object of the
// DirectX plug-in. An object derives from ComObject<its interfaces...> and
// answers its own interfaces in NonDelegatingQueryInterface; the IUnknown
// methods of all its interfaces go to the controlling unknown, which is the
// aggregating object when there is one and the object's own inner unknown
// otherwise. So an object created inside another shares the outer object's
// identity and lifetime, as COM aggregation requires.
#pragma once

#include <atomic>

#include "dx/kit/ComTypes.h"

namespace corvane::dx {

class Unknown {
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
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object);
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef();
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease();

    IUnknown* controllingUnknown() const { return owner_; }
    // The object's own IUnknown, which counts and answers for this object
    // alone: what an aggregating object holds.
    IUnknown* innerUnknown() { return &inner_; }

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
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(Unknown& object) : object_(object) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
            return object_.NonDelegatingQueryInterface(iid, object);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return object_.NonDelegatingAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return object_.NonDelegatingRelease(); }

    private:
        Unknown& object_;
    };

    InnerUnknown inner_{*this};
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
