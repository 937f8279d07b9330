// The media-parameter object of the filter: one envelope per parameter,
// the host's automation interfaces, and the capture protocol through which
// the editor changes values so that the host records them.
//
// The filter creates it as a part of itself: constructed with the filter's
// controlling unknown, so that every interface it hands out shares the
// filter's identity and reference count, and held through its inner
// unknown (NonDelegatingAddRef / NonDelegatingRelease). Standing alone
// (outer null) it is an ordinary COM object.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "dx/kit/ComTypes.h"
#include "dx/kit/CriticalSection.h"
#include "dx/ParamEnvelope.h"
#include "dx/ParamInfo.h"
#include "dx/kit/Unknown.h"

namespace corvane::dx {

class MediaParams
    : public ComObject<IMediaParams, IMediaParamInfo, IParamCaptureRegistration, IParamCaptureCallback> {
public:
    static constexpr int32_t kDefaultSampleRate = 44100;
    static constexpr double kUpdateInterval = 0.02;  // seconds between change points while envelopes run

    explicit MediaParams(IUnknown* outer);
    ~MediaParams() override;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IMediaParams. GetParam answers a right-hand delay parameter with its
    // left partner's value while `Dly Link` is on; the right envelope
    // keeps its own.
    HRESULT STDMETHODCALLTYPE GetParam(DWORD index, MP_DATA* value) override;
    HRESULT STDMETHODCALLTYPE SetParam(DWORD index, MP_DATA value) override;
    HRESULT STDMETHODCALLTYPE AddEnvelope(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) override;
    HRESULT STDMETHODCALLTYPE FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) override;
    HRESULT STDMETHODCALLTYPE SetTimeFormat(GUID format, MP_TIMEDATA data) override;

    // IMediaParamInfo: the 50 parameters; the meters are not described.
    HRESULT STDMETHODCALLTYPE GetParamCount(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetParamInfo(DWORD index, MP_PARAMINFO* info) override;
    HRESULT STDMETHODCALLTYPE GetParamText(DWORD index, WCHAR** text) override;
    HRESULT STDMETHODCALLTYPE GetNumTimeFormats(DWORD* count) override;
    HRESULT STDMETHODCALLTYPE GetSupportedTimeFormat(DWORD index, GUID* format) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) override;

    // IParamCaptureRegistration: the host's callback, or none.
    HRESULT STDMETHODCALLTYPE SetCaptureCallback(IParamCaptureCallback* callback) override;

    // IParamCaptureCallback, for the editor: applies, then passes each call
    // on to the host's callback.
    HRESULT STDMETHODCALLTYPE BeginCapture(DWORD count, DWORD* indices) override;
    HRESULT STDMETHODCALLTYPE ValuesChanged(DWORD count, DWORD* indices, MP_DATA* values) override;
    HRESULT STDMETHODCALLTYPE EndCapture(DWORD count, DWORD* indices) override;

    // For the filter. The input's sample rate; rates below 1 are ignored.
    void setSampleRate(int32_t rate);
    int32_t sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

    // The sample positions in [start, end) where values must be evaluated
    // again, ascending, duplicates kept: every multiple of the update
    // interval and every segment boundary. Empty while no envelope has
    // segments. points is cleared first.
    HRESULT getChangePoints(int64_t start, int64_t end, std::vector<int64_t>& points) const;

    // Evaluates every automatable envelope at the time of sample position s.
    HRESULT updateValuesForSample(int64_t s);

    // The values the engine reads at the start of a run, all 52, in the
    // published units (the linked reading does not apply).
    void currentValues(float* values) const;
    // The same as a run hands them to the engine: parameters 0..49
    // normalised, and the two meters.
    void runValues(float* normalised, float meters[2]) const;

private:
    double samplesPerUnit() const { return sampleRate_.load(std::memory_order_relaxed) * kSecondsPerUnit; }
    // Calls the host's capture callback, S_OK when there is none.
    template <class Call>
    HRESULT passToHost(Call call);

    std::array<ParamEnvelope, kNumMediaParams> envelopes_;
    std::atomic<int32_t> sampleRate_{kDefaultSampleRate};
    CriticalSection callbackLock_;
    IParamCaptureCallback* callback_ = nullptr;
};

}  // namespace corvane::dx
