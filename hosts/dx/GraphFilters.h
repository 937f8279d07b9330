// The two ends of corvane-dx-render's graph on Windows: a push source that
// delivers a float WAV image in media samples of the sizes asked, from the
// moment it is paused, and a renderer that collects what arrives and reports
// the end of the stream. Like any renderer it holds the first sample that
// arrives in pause until the graph runs, so the filters between them stream
// while the graph changes state, as in a host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <dshow.h>
#include <mmreg.h>

#include "dx/kit/BaseFilter.h"
#include "dx/kit/CriticalSection.h"
#include "dx/kit/Pins.h"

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
    HRESULT STDMETHODCALLTYPE Pause() override;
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
    ~CollectingSink() override;

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;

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
    // Waits up to the time given for a sample to be held in pause.
    bool waitForHeldSample(DWORD milliseconds) const { return WaitForSingleObject(held_, milliseconds) == WAIT_OBJECT_0; }

private:
    friend class CollectingSinkPin;

    // Set while samples may pass: running or stopped.
    HANDLE flowing_;
    HANDLE held_;
    CriticalSection lock_;
    CollectingSinkPin pin_;
    std::vector<float> samples_;
    int endsOfStream_ = 0;
};

// The push source, a filter and the collecting sink in a graph of the
// system's filter graph manager, connected, with no reference clock so that
// the graph runs as fast as the filters go.
class RenderGraph {
public:
    RenderGraph(IBaseFilter* filter, std::vector<float> input, WAVEFORMATEX format, std::vector<int32_t> sampleFrames);
    ~RenderGraph();
    RenderGraph(const RenderGraph&) = delete;
    RenderGraph& operator=(const RenderGraph&) = delete;

    // False with the step that failed, and its result, in error.
    bool build(std::string& error);
    IMediaControl* control() const { return control_; }
    IMediaEvent* events() const { return events_; }
    PushSource& source() const { return *source_; }
    CollectingSink& sink() const { return *sink_; }

private:
    IBaseFilter* filter_;
    PushSource* source_;
    CollectingSink* sink_;
    IBaseFilter* sourceFilter_ = nullptr;
    IBaseFilter* sinkFilter_ = nullptr;
    IGraphBuilder* graph_ = nullptr;
    IMediaControl* control_ = nullptr;
    IMediaEvent* events_ = nullptr;
};

std::string hexResult(HRESULT hr);

}  // namespace corvane::render::dx
