// The frame of a filter: IBaseFilter with its state, clock, graph and pins,
// and IAMovieSetup from the filter's setup record. State changes run under
// the lock the derived filter hands in, which is also the lock that pin
// connection takes.
#pragma once

#include <string>

#include <windows.h>
#include <dshow.h>

#include "dx/kit/CriticalSection.h"
#include "dx/kit/Unknown.h"

namespace corvane::dx::kit {

class Pin;
struct FilterSetup;

class BaseFilter : public ComObject<IBaseFilter, IAMovieSetup> {
public:
    BaseFilter(IUnknown* outer, CriticalSection& lock, const CLSID& clsid, const FilterSetup* setup = nullptr);

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;

    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;
    // IAMovieSetup
    HRESULT STDMETHODCALLTYPE Register() override;
    HRESULT STDMETHODCALLTYPE Unregister() override;

    virtual int pinCount() = 0;
    virtual Pin* pin(int index) = 0;

    CriticalSection& filterLock() const { return lock_; }
    FILTER_STATE state() const { return state_; }
    bool stopped() const { return state_ == State_Stopped; }
    IFilterGraph* graph() const { return graph_; }
    REFERENCE_TIME startTime() const { return start_; }
    // Tells the graph of an event such as EC_COMPLETE.
    HRESULT notifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

protected:
    ~BaseFilter() override;

private:
    CriticalSection& lock_;
    const CLSID clsid_;
    const FilterSetup* const setup_;
    FILTER_STATE state_ = State_Stopped;
    REFERENCE_TIME start_ = 0;
    IReferenceClock* clock_ = nullptr;
    // Not counted: the graph owns the filter.
    IFilterGraph* graph_ = nullptr;
    IMediaEventSink* eventSink_ = nullptr;
    std::wstring name_;
};

}  // namespace corvane::dx::kit
