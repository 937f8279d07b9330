#include "hosts/dx/GraphFilters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvane::render::dx {
namespace {

bool isFloatAudio(const AM_MEDIA_TYPE* type) {
    if (!type || !IsEqualGUID(type->majortype, MEDIATYPE_Audio) || type->cbFormat < sizeof(WAVEFORMATEX) - 2 ||
        !type->pbFormat)
        return false;
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    return format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && format->wBitsPerSample == 32;
}

constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;

}  // namespace

WAVEFORMATEX floatFormat(uint32_t sampleRate, uint16_t channels) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = channels;
    format.nSamplesPerSec = sampleRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = static_cast<WORD>(channels * 4);
    format.nAvgBytesPerSec = sampleRate * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

void fillMediaType(AM_MEDIA_TYPE& type, const WAVEFORMATEX& format) {
    type = AM_MEDIA_TYPE{};
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_IEEE_FLOAT;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = format.nBlockAlign;
    type.formattype = FORMAT_WaveFormatEx;
    type.cbFormat = sizeof(WAVEFORMATEX);
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    if (type.pbFormat)
        std::memcpy(type.pbFormat, &format, sizeof(WAVEFORMATEX));
    else
        type.cbFormat = 0;
}

PushSourcePin::PushSourcePin(PushSource& source) : OutputPin(source, L"Output"), source_(source) {}

HRESULT PushSourcePin::checkMediaType(const AM_MEDIA_TYPE* type) {
    if (!isFloatAudio(type)) return VFW_E_TYPE_NOT_ACCEPTED;
    return std::memcmp(type->pbFormat, &source_.format(), sizeof(WAVEFORMATEX) - 2) == 0 ? S_OK
                                                                                           : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PushSourcePin::getMediaType(int position, AM_MEDIA_TYPE* type) {
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    fillMediaType(*type, source_.format());
    return type->pbFormat ? S_OK : E_OUTOFMEMORY;
}

HRESULT PushSourcePin::decideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& properties) {
    properties.cBuffers = std::max<long>(properties.cBuffers, 2);
    properties.cbBuffer = std::max<long>(properties.cbBuffer, source_.largestSample() * source_.format().nBlockAlign);
    properties.cbAlign = std::max<long>(properties.cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&properties, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < properties.cbBuffer ? E_FAIL : S_OK;
}

PushSource::PushSource(std::vector<float> samples, WAVEFORMATEX format, std::vector<int32_t> sampleFrames)
    : BaseFilter(nullptr, lock_, CLSID_NULL),
      pin_(*this),
      samples_(std::move(samples)),
      format_(format),
      sampleFrames_(std::move(sampleFrames)) {}

PushSource::~PushSource() { Stop(); }

int32_t PushSource::largestSample() const {
    return std::max(1, *std::max_element(sampleFrames_.begin(), sampleFrames_.end()));
}

HRESULT STDMETHODCALLTYPE PushSource::Pause() {
    AutoLock hold(lock_);
    const HRESULT hr = BaseFilter::Pause();
    if (FAILED(hr) || thread_) return hr;
    stopping_ = false;
    thread_ = CreateThread(nullptr, 0, &PushSource::stream, this, 0, nullptr);
    return thread_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE PushSource::Stop() {
    stopping_ = true;
    // Decommitting the allocator releases a thread that waits for a buffer.
    const HRESULT hr = BaseFilter::Stop();
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return hr;
}

DWORD WINAPI PushSource::stream(void* self) {
    auto* source = static_cast<PushSource*>(self);
    source->result_ = source->push();
    source->pin_.deliverEndOfStream();
    return 0;
}

HRESULT PushSource::push() {
    const uint64_t channels = format_.nChannels;
    const uint64_t totalFrames = samples_.size() / channels;
    uint64_t done = 0;
    for (size_t turn = 0; done < totalFrames && !stopping_; turn = (turn + 1) % sampleFrames_.size()) {
        const uint64_t frames = std::min<uint64_t>(static_cast<uint64_t>(sampleFrames_[turn]), totalFrames - done);
        IMediaSample* sample = nullptr;
        HRESULT hr = pin_.getDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::memcpy(data, samples_.data() + done * channels, frames * channels * sizeof(float));
        sample->SetActualDataLength(static_cast<long>(frames * format_.nBlockAlign));
        REFERENCE_TIME start = static_cast<REFERENCE_TIME>(done) * kUnitsPerSecond / format_.nSamplesPerSec;
        REFERENCE_TIME stop = static_cast<REFERENCE_TIME>(done + frames) * kUnitsPerSecond / format_.nSamplesPerSec;
        sample->SetTime(&start, &stop);
        sample->SetDiscontinuity(done == 0 ? TRUE : FALSE);
        sample->SetSyncPoint(TRUE);
        hr = pin_.deliver(sample);
        sample->Release();
        if (FAILED(hr)) return hr;
        done += frames;
    }
    return S_OK;
}

CollectingSinkPin::CollectingSinkPin(CollectingSink& sink) : InputPin(sink, L"Input"), sink_(sink) {}

HRESULT CollectingSinkPin::checkMediaType(const AM_MEDIA_TYPE* type) {
    return isFloatAudio(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT STDMETHODCALLTYPE CollectingSinkPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    if (sink_.state() == State_Paused) {
        SetEvent(sink_.held_);
        WaitForSingleObject(sink_.flowing_, INFINITE);
    }
    if (sink_.stopped()) return VFW_E_WRONG_STATE;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return E_FAIL;
    const long bytes = sample->GetActualDataLength();
    const auto* first = reinterpret_cast<const float*>(data);
    AutoLock hold(sink_.lock_);
    sink_.samples_.insert(sink_.samples_.end(), first, first + bytes / static_cast<long>(sizeof(float)));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CollectingSinkPin::EndOfStream() {
    {
        AutoLock hold(sink_.lock_);
        ++sink_.endsOfStream_;
    }
    sink_.notifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

CollectingSink::CollectingSink()
    : BaseFilter(nullptr, lock_, CLSID_NULL),
      flowing_(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      pin_(*this) {}

CollectingSink::~CollectingSink() {
    CloseHandle(flowing_);
    CloseHandle(held_);
}

HRESULT STDMETHODCALLTYPE CollectingSink::Pause() {
    AutoLock hold(lock_);
    ResetEvent(flowing_);
    return BaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE CollectingSink::Run(REFERENCE_TIME start) {
    AutoLock hold(lock_);
    const HRESULT hr = BaseFilter::Run(start);
    SetEvent(flowing_);
    return hr;
}

HRESULT STDMETHODCALLTYPE CollectingSink::Stop() {
    const HRESULT hr = BaseFilter::Stop();
    SetEvent(flowing_);
    return hr;
}

HRESULT STDMETHODCALLTYPE CollectingSink::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IAMFilterMiscFlags)) return answer(static_cast<IAMFilterMiscFlags*>(this), out);
    return BaseFilter::NonDelegatingQueryInterface(iid, out);
}

std::string hexResult(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

namespace {

IPin* firstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins))) return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION d;
        if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

HRESULT connect(IGraphBuilder* graph, IBaseFilter* from, IBaseFilter* to, const AM_MEDIA_TYPE* type) {
    IPin* out = firstPin(from, PINDIR_OUTPUT);
    IPin* in = firstPin(to, PINDIR_INPUT);
    const HRESULT hr = out && in ? graph->ConnectDirect(out, in, type) : E_UNEXPECTED;
    if (out) out->Release();
    if (in) in->Release();
    return hr;
}

bool failed(std::string& error, const char* what, HRESULT hr) {
    error = std::string(what) + " (" + hexResult(hr) + ")";
    return false;
}

}  // namespace

RenderGraph::RenderGraph(IBaseFilter* filter, std::vector<float> input, WAVEFORMATEX format,
                         std::vector<int32_t> sampleFrames)
    : filter_(filter), source_(new PushSource(std::move(input), format, std::move(sampleFrames))),
      sink_(new CollectingSink()) {
    source_->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sourceFilter_));
    sink_->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sinkFilter_));
}

RenderGraph::~RenderGraph() {
    if (control_) control_->Stop();
    if (graph_)
        for (IBaseFilter* f : {sourceFilter_, filter_, sinkFilter_}) graph_->RemoveFilter(f);
    for (IUnknown* p : {static_cast<IUnknown*>(events_), static_cast<IUnknown*>(control_),
                        static_cast<IUnknown*>(graph_), static_cast<IUnknown*>(sinkFilter_),
                        static_cast<IUnknown*>(sourceFilter_)})
        if (p) p->Release();
}

bool RenderGraph::build(std::string& error) {
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph_));
    if (FAILED(hr)) return failed(error, "no filter graph manager", hr);
    const struct {
        IBaseFilter* filter;
        const wchar_t* name;
    } filters[] = {{sourceFilter_, L"WAV source"}, {filter_, L"Corvane"}, {sinkFilter_, L"WAV sink"}};
    for (const auto& f : filters) {
        hr = graph_->AddFilter(f.filter, f.name);
        if (FAILED(hr)) return failed(error, "the graph refuses a filter", hr);
    }
    AM_MEDIA_TYPE type{};
    fillMediaType(type, source_->format());
    hr = connect(graph_, sourceFilter_, filter_, &type);
    CoTaskMemFree(type.pbFormat);
    if (FAILED(hr)) return failed(error, "the source does not connect to CorvaneDX", hr);
    hr = connect(graph_, filter_, sinkFilter_, nullptr);
    if (FAILED(hr)) return failed(error, "CorvaneDX does not connect to the sink", hr);
    IMediaFilter* timing = nullptr;
    hr = graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing));
    if (SUCCEEDED(hr)) {
        hr = timing->SetSyncSource(nullptr);
        timing->Release();
    }
    if (SUCCEEDED(hr)) hr = graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    if (SUCCEEDED(hr)) hr = graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events_));
    return SUCCEEDED(hr) || failed(error, "the graph has no control", hr);
}

}  // namespace corvane::render::dx
