// The two ends of corvane-dx-render's graph on Windows: a push source that
// delivers a float WAV image in media samples of the sizes asked, and a
// renderer that collects what arrives and reports the end of the stream.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <dshow.h>
#include <mmreg.h>

#include "kit/BaseFilter.h"
#include "kit/CriticalSection.h"
#include "kit/Pins.h"

namespace corvane::render::dx {

using corvane::dx::AutoLock;
using corvane::dx::CriticalSection;
namespace kit = corvane::dx::kit;

// 32-bit IEEE float (format tag 3), interleaved, at the given rate.
WAVEFORMATEX floatFormat(uint32_t sampleRate, uint16_t channels);
void fillMediaType(AM_MEDIA_TYPE& type, const WAVEFORMATEX& format);

class PushSource;

class PushSourcePin final : public kit::OutputPin {
public:
    explicit PushSourcePin(PushSource& source);
    HRESULT checkMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT getMediaType(int position, AM_MEDIA_TYPE* type) override;
    HRESULT decideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& properties) override;

private:
    PushSource& source_;
};

class PushSource final : public kit::BaseFilter {
public:
    // samples: interleaved frames; sampleFrames: the frames of each media
    // sample in turn, at least one of them above 0.
    PushSource(std::vector<float> samples, WAVEFORMATEX format, std::vector<int32_t> sampleFrames);
    ~PushSource() override;

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    int pinCount() override { return 1; }
    kit::Pin* pin(int index) override { return index == 0 ? &pin_ : nullptr; }

    const WAVEFORMATEX& format() const { return format_; }
    int32_t largestSample() const;
    // The result of the streaming thread, once it has ended.
    HRESULT streamResult() const { return result_; }

private:
    static DWORD WINAPI stream(void* self);
    HRESULT push();

    CriticalSection lock_;
    PushSourcePin pin_;
    const std::vector<float> samples_;
    const WAVEFORMATEX format_;
    const std::vector<int32_t> sampleFrames_;
    HANDLE thread_ = nullptr;
    volatile bool stopping_ = false;
    HRESULT result_ = S_OK;
};

class CollectingSink;

class CollectingSinkPin final : public kit::InputPin {
public:
    explicit CollectingSinkPin(CollectingSink& sink);
    HRESULT checkMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;

private:
    CollectingSink& sink_;
};

class CollectingSink final : public kit::BaseFilter, public IAMFilterMiscFlags {
public:
    CollectingSink();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return controllingUnknown()->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return controllingUnknown()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return controllingUnknown()->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
    // Tells the graph that this filter ends the stream.
    ULONG STDMETHODCALLTYPE GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    int pinCount() override { return 1; }
    kit::Pin* pin(int index) override { return index == 0 ? &pin_ : nullptr; }

    // Interleaved float samples received so far, and how many ends of stream.
    const std::vector<float>& samples() const { return samples_; }
    int endsOfStream() const { return endsOfStream_; }

private:
    friend class CollectingSinkPin;

    CriticalSection lock_;
    CollectingSinkPin pin_;
    std::vector<float> samples_;
    int endsOfStream_ = 0;
};

}  // namespace corvane::render::dx
