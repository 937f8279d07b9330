#include "dx/kit/Unknown.h"

namespace corvane::dx {

std::atomic<LONG> Unknown::live_{0};

Unknown::Unknown(IUnknown* outer) : owner_(outer != nullptr ? outer : innerUnknown()) { live_.fetch_add(1); }

Unknown::~Unknown() { live_.fetch_sub(1); }

HRESULT STDMETHODCALLTYPE Unknown::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == kIidUnknown) return answer(innerUnknown(), object);
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Unknown::NonDelegatingAddRef() { return static_cast<ULONG>(count_.fetch_add(1) + 1); }

ULONG STDMETHODCALLTYPE Unknown::NonDelegatingRelease() {
    const LONG left = count_.fetch_sub(1) - 1;
    if (left == 0) {
        // A count of one while the destructor runs keeps a nested
        // AddRef/Release pair (an aggregated object letting go) from
        // deleting the object a second time.
        count_.store(1);
        delete this;
    }
    return static_cast<ULONG>(left);
}

}  // namespace corvane::dx
