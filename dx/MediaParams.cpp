#include "dx/MediaParams.h"

#include <algorithm>
#include <stdexcept>

#include "core/LinkedPairs.h"

namespace corvane::dx {

namespace {

size_t textLength(const WCHAR* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

MediaParams::MediaParams(IUnknown* outer) : ComObject(outer) {
    for (int32_t i = 0; i < kNumMediaParams; ++i) envelopes_[i].init(paramInfo(i));
}

MediaParams::~MediaParams() {
    if (callback_ != nullptr) callback_->Release();
}

HRESULT STDMETHODCALLTYPE MediaParams::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == kIidMediaParams) return answer(static_cast<IMediaParams*>(this), object);
    if (iid == kIidMediaParamInfo) return answer(static_cast<IMediaParamInfo*>(this), object);
    if (iid == kIidParamCaptureRegistration) return answer(static_cast<IParamCaptureRegistration*>(this), object);
    if (iid == kIidParamCaptureCallback) return answer(static_cast<IParamCaptureCallback*>(this), object);
    return Unknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE MediaParams::GetParam(DWORD index, MP_DATA* value) {
    if (!isMediaParam(index)) return E_INVALIDARG;
    if (value == nullptr) return E_POINTER;
    // A right-hand delay parameter comes after its left partner in the table.
    const int32_t partner = linkPartner(static_cast<int32_t>(index));
    if (partner >= 0 && partner < static_cast<int32_t>(index) && envelopes_[kDlyLink].current() != 0.0f)
        *value = partnerValue(partner, envelopes_[partner].current());
    else
        *value = envelopes_[index].current();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::SetParam(DWORD index, MP_DATA value) {
    if (!isMediaParam(index)) return E_INVALIDARG;
    envelopes_[index].set(value);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::AddEnvelope(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) {
    if (!isAutomatable(index) && index != kAllParams) return E_INVALIDARG;
    if (count == 0) return S_OK;
    if (segments == nullptr) return E_POINTER;
    const double k = samplesPerUnit();
    if (index != kAllParams) return envelopes_[index].add(segments, count, k);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const HRESULT hr = envelopes_[i].add(segments, count, k);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) {
    if (!isAutomatable(index) && index != kAllParams) return E_INVALIDARG;
    if (start > end) return E_INVALIDARG;
    if (index != kAllParams) {
        envelopes_[index].flush(start, end);
        return S_OK;
    }
    for (int32_t i = 0; i < kNumParams; ++i) envelopes_[i].flush(start, end);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::SetTimeFormat(GUID format, MP_TIMEDATA) {
    return format == kGuidTimeReference ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE MediaParams::GetParamCount(DWORD* count) {
    if (count == nullptr) return E_POINTER;
    *count = kNumParams;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::GetParamInfo(DWORD index, MP_PARAMINFO* info) {
    if (!isAutomatable(index)) return E_INVALIDARG;
    if (info == nullptr) return E_POINTER;
    *info = envelopes_[index].info();
    return S_OK;
}

// The label, the unit text, each ended by a zero, and one more zero.
HRESULT STDMETHODCALLTYPE MediaParams::GetParamText(DWORD index, WCHAR** text) {
    if (!isAutomatable(index)) return E_INVALIDARG;
    if (text == nullptr) return E_POINTER;
    const MP_PARAMINFO& info = envelopes_[index].info();
    const size_t label = textLength(info.szLabel);
    const size_t unit = textLength(info.szUnitText);
    auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((label + unit + 3) * sizeof(WCHAR)));
    *text = out;
    if (out == nullptr) return E_OUTOFMEMORY;
    out = std::copy(info.szLabel, info.szLabel + label, out);
    *out++ = 0;
    out = std::copy(info.szUnitText, info.szUnitText + unit, out);
    *out++ = 0;
    *out = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::GetNumTimeFormats(DWORD* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::GetSupportedTimeFormat(DWORD index, GUID* format) {
    if (format == nullptr) return E_POINTER;
    if (index != 0) return E_INVALIDARG;
    *format = kGuidTimeReference;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::GetCurrentTimeFormat(GUID* format, MP_TIMEDATA*) {
    if (format == nullptr) return E_POINTER;
    *format = kGuidTimeReference;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE MediaParams::SetCaptureCallback(IParamCaptureCallback* callback) {
    if (callback != nullptr) callback->AddRef();
    IParamCaptureCallback* old = nullptr;
    {
        AutoLock hold(callbackLock_);
        old = callback_;
        callback_ = callback;
    }
    if (old != nullptr) old->Release();
    return S_OK;
}

template <class Call>
HRESULT MediaParams::passToHost(Call call) {
    IParamCaptureCallback* host = nullptr;
    {
        AutoLock hold(callbackLock_);
        host = callback_;
        if (host != nullptr) host->AddRef();  // kept while the host is called, outside the lock
    }
    if (host == nullptr) return S_OK;
    const HRESULT hr = call(*host);
    host->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE MediaParams::BeginCapture(DWORD count, DWORD* indices) {
    if (count > 0 && indices == nullptr) return E_POINTER;
    for (DWORD i = 0; i < count; ++i)
        if (isMediaParam(indices[i])) envelopes_[indices[i]].beginCapture();
    return passToHost([&](IParamCaptureCallback& host) { return host.BeginCapture(count, indices); });
}

HRESULT STDMETHODCALLTYPE MediaParams::ValuesChanged(DWORD count, DWORD* indices, MP_DATA* values) {
    if (count > 0 && (indices == nullptr || values == nullptr)) return E_POINTER;
    for (DWORD i = 0; i < count; ++i) {
        const HRESULT hr = SetParam(indices[i], values[i]);
        if (FAILED(hr)) return hr;
    }
    return passToHost([&](IParamCaptureCallback& host) { return host.ValuesChanged(count, indices, values); });
}

HRESULT STDMETHODCALLTYPE MediaParams::EndCapture(DWORD count, DWORD* indices) {
    if (count > 0 && indices == nullptr) return E_POINTER;
    for (DWORD i = 0; i < count; ++i)
        if (isMediaParam(indices[i])) envelopes_[indices[i]].endCapture();
    return passToHost([&](IParamCaptureCallback& host) { return host.EndCapture(count, indices); });
}

void MediaParams::setSampleRate(int32_t rate) {
    if (rate >= 1) sampleRate_.store(rate, std::memory_order_relaxed);
}

HRESULT MediaParams::getChangePoints(int64_t start, int64_t end, std::vector<int64_t>& points) const {
    points.clear();
    const double k = samplesPerUnit();
    try {
        bool anySegments = false;
        for (int32_t i = 0; i < kNumParams; ++i) anySegments |= envelopes_[i].appendChangePoints(start, end, k, points);
        if (!anySegments) return S_OK;
        const int64_t period =
            std::max<int64_t>(1, static_cast<int64_t>(sampleRate_.load(std::memory_order_relaxed) * kUpdateInterval));
        int64_t multiple = start / period;
        if (multiple * period < start) ++multiple;
        for (int64_t t = multiple * period; t < end; t += period) points.push_back(t);
    } catch (const std::exception&) {
        points.clear();
        return E_OUTOFMEMORY;
    }
    std::sort(points.begin(), points.end());
    return S_OK;
}

HRESULT MediaParams::updateValuesForSample(int64_t s) {
    const double k = samplesPerUnit();
    const REFERENCE_TIME rt = truncateSaturated(static_cast<double>(s) / k + 0.5);
    for (int32_t i = 0; i < kNumParams; ++i) envelopes_[i].evaluate(rt);
    return S_OK;
}

void MediaParams::currentValues(float* values) const {
    for (int32_t i = 0; i < kNumMediaParams; ++i) values[i] = envelopes_[i].current();
}

void MediaParams::runValues(float* normalised, float meters[2]) const {
    for (int32_t i = 0; i < kNumParams; ++i) normalised[i] = normalisedValue(i, envelopes_[i].current());
    meters[0] = envelopes_[kMeterLeft].current();
    meters[1] = envelopes_[kMeterRight].current();
}

}  // namespace corvane::dx
