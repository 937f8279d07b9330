#include "dx/kit/PosPassThru.h"

namespace corvane::dx::kit {

HRESULT STDMETHODCALLTYPE PosPassThru::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IMediaSeeking)) return answer(static_cast<IMediaSeeking*>(this), out);
    if (IsEqualIID(iid, IID_IMediaPosition) || IsEqualIID(iid, IID_IDispatch))
        return answer(static_cast<IMediaPosition*>(this), out);
    return ComObject::NonDelegatingQueryInterface(iid, out);
}

template <class Interface, class Call>
HRESULT PosPassThru::upstream(REFIID iid, Call call) {
    IPin* connected = nullptr;
    if (FAILED(input_.ConnectedTo(&connected)) || !connected) return VFW_E_NOT_CONNECTED;
    Interface* itf = nullptr;
    HRESULT hr = connected->QueryInterface(iid, reinterpret_cast<void**>(&itf));
    connected->Release();
    if (FAILED(hr)) return E_NOTIMPL;
    hr = call(itf);
    itf->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE PosPassThru::GetCapabilities(DWORD* capabilities) {
    return seeking([&](IMediaSeeking* s) { return s->GetCapabilities(capabilities); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::CheckCapabilities(DWORD* capabilities) {
    return seeking([&](IMediaSeeking* s) { return s->CheckCapabilities(capabilities); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::IsFormatSupported(const GUID* format) {
    return seeking([&](IMediaSeeking* s) { return s->IsFormatSupported(format); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::QueryPreferredFormat(GUID* format) {
    return seeking([&](IMediaSeeking* s) { return s->QueryPreferredFormat(format); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetTimeFormat(GUID* format) {
    return seeking([&](IMediaSeeking* s) { return s->GetTimeFormat(format); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::IsUsingTimeFormat(const GUID* format) {
    return seeking([&](IMediaSeeking* s) { return s->IsUsingTimeFormat(format); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::SetTimeFormat(const GUID* format) {
    return seeking([&](IMediaSeeking* s) { return s->SetTimeFormat(format); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetDuration(LONGLONG* duration) {
    return seeking([&](IMediaSeeking* s) { return s->GetDuration(duration); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetStopPosition(LONGLONG* stop) {
    return seeking([&](IMediaSeeking* s) { return s->GetStopPosition(stop); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetCurrentPosition(LONGLONG* current) {
    return seeking([&](IMediaSeeking* s) { return s->GetCurrentPosition(current); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                                         const GUID* sourceFormat) {
    return seeking([&](IMediaSeeking* s) { return s->ConvertTimeFormat(target, targetFormat, source, sourceFormat); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                                    DWORD stopFlags) {
    return seeking([&](IMediaSeeking* s) { return s->SetPositions(current, currentFlags, stop, stopFlags); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) {
    return seeking([&](IMediaSeeking* s) { return s->GetPositions(current, stop); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    return seeking([&](IMediaSeeking* s) { return s->GetAvailable(earliest, latest); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::SetRate(double rate) {
    return seeking([&](IMediaSeeking* s) { return s->SetRate(rate); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetRate(double* rate) {
    return seeking([&](IMediaSeeking* s) { return s->GetRate(rate); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::GetPreroll(LONGLONG* preroll) {
    return seeking([&](IMediaSeeking* s) { return s->GetPreroll(preroll); });
}

HRESULT STDMETHODCALLTYPE PosPassThru::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PosPassThru::get_Duration(REFTIME* length) {
    return position([&](IMediaPosition* p) { return p->get_Duration(length); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::put_CurrentPosition(REFTIME time) {
    return position([&](IMediaPosition* p) { return p->put_CurrentPosition(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::get_CurrentPosition(REFTIME* time) {
    return position([&](IMediaPosition* p) { return p->get_CurrentPosition(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::get_StopTime(REFTIME* time) {
    return position([&](IMediaPosition* p) { return p->get_StopTime(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::put_StopTime(REFTIME time) {
    return position([&](IMediaPosition* p) { return p->put_StopTime(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::get_PrerollTime(REFTIME* time) {
    return position([&](IMediaPosition* p) { return p->get_PrerollTime(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::put_PrerollTime(REFTIME time) {
    return position([&](IMediaPosition* p) { return p->put_PrerollTime(time); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::put_Rate(double rate) {
    return position([&](IMediaPosition* p) { return p->put_Rate(rate); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::get_Rate(double* rate) {
    return position([&](IMediaPosition* p) { return p->get_Rate(rate); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::CanSeekForward(LONG* can) {
    return position([&](IMediaPosition* p) { return p->CanSeekForward(can); });
}
HRESULT STDMETHODCALLTYPE PosPassThru::CanSeekBackward(LONG* can) {
    return position([&](IMediaPosition* p) { return p->CanSeekBackward(can); });
}

}  // namespace corvane::dx::kit
