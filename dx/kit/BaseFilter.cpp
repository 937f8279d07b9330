#include "dx/kit/BaseFilter.h"

#include <cwchar>
#include <vector>

#include <new>

#include "dx/kit/Enumerators.h"
#include "dx/kit/Pins.h"
#include "dx/kit/Registration.h"

namespace corvane::dx::kit {

BaseFilter::BaseFilter(IUnknown* outer, CriticalSection& lock, const CLSID& clsid, const FilterSetup* setup)
    : ComObject(outer), lock_(lock), clsid_(clsid), setup_(setup) {}

BaseFilter::~BaseFilter() {
    if (clock_) clock_->Release();
}

HRESULT STDMETHODCALLTYPE BaseFilter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IBaseFilter) || IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IPersist))
        return answer(static_cast<IBaseFilter*>(this), out);
    if (IsEqualIID(iid, IID_IAMovieSetup) && setup_) return answer(static_cast<IAMovieSetup*>(this), out);
    return ComObject::NonDelegatingQueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE BaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = clsid_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::Stop() {
    AutoLock hold(lock_);
    HRESULT result = S_OK;
    if (state_ != State_Stopped) {
        for (int i = 0; i < pinCount(); ++i) {
            const HRESULT hr = pin(i)->inactive();
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        }
    }
    state_ = State_Stopped;
    return result;
}

HRESULT STDMETHODCALLTYPE BaseFilter::Pause() {
    AutoLock hold(lock_);
    if (state_ == State_Stopped) {
        for (int i = 0; i < pinCount(); ++i) {
            const HRESULT hr = pin(i)->active();
            if (FAILED(hr)) return hr;
        }
    }
    state_ = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::Run(REFERENCE_TIME start) {
    AutoLock hold(lock_);
    if (state_ == State_Stopped) {
        const HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    start_ = start;
    state_ = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::SetSyncSource(IReferenceClock* clock) {
    AutoLock hold(lock_);
    if (clock) clock->AddRef();
    if (clock_) clock_->Release();
    clock_ = clock;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    AutoLock hold(lock_);
    *clock = clock_;
    if (clock_) clock_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::EnumPins(IEnumPins** pins) {
    if (!pins) return E_POINTER;
    std::vector<PinRef> list;
    for (int i = 0; i < pinCount(); ++i) list.emplace_back(pin(i));
    *pins = new (std::nothrow) PinEnum(std::move(list));
    return *pins ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE BaseFilter::FindPin(LPCWSTR id, IPin** found) {
    if (!id || !found) return E_POINTER;
    for (int i = 0; i < pinCount(); ++i) {
        if (pin(i)->name() == id) {
            *found = pin(i);
            (*found)->AddRef();
            return S_OK;
        }
    }
    *found = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    const size_t capacity = sizeof(info->achName) / sizeof(info->achName[0]);
    wcsncpy(info->achName, name_.c_str(), capacity - 1);
    info->achName[capacity - 1] = 0;
    info->pGraph = graph_;
    if (graph_) graph_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    AutoLock hold(lock_);
    graph_ = graph;
    eventSink_ = nullptr;
    if (graph) {
        // Kept uncounted like the graph itself, which would otherwise never be freed.
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
            eventSink_ = sink;
            sink->Release();
        }
    }
    name_ = name ? name : L"";
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE BaseFilter::Register() { return setup_ ? registerFilter(*setup_, true) : S_FALSE; }

HRESULT STDMETHODCALLTYPE BaseFilter::Unregister() { return setup_ ? registerFilter(*setup_, false) : S_FALSE; }

HRESULT BaseFilter::notifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    IMediaEventSink* sink = eventSink_;
    if (!sink) return E_NOTIMPL;
    if (code == EC_COMPLETE && param2 == 0) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(code, param1, param2);
}

}  // namespace corvane::dx::kit
