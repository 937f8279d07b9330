#include "dx/Filter.h"

#include <cstring>
#include <new>

#include "dx/Identity.h"

namespace corvane::dx {
namespace {

constexpr WORD kTagPcm = WAVE_FORMAT_PCM;
constexpr WORD kTagFloat = WAVE_FORMAT_IEEE_FLOAT;
constexpr WORD kTagExtensible = WAVE_FORMAT_EXTENSIBLE;
constexpr ULONG kWaveFormatBytes = 18;
constexpr int64_t kUnitsPerSecond = 10000000;  // REFERENCE_TIME counts 100 ns
// Below every merit that intelligent connection tries: hosts insert the
// effect by name, graphs never pick it on their own.
constexpr DWORD kMerit = 0x00200000;

const REGPINTYPES kAudioType = {&MEDIATYPE_Audio, &GUID_NULL};
const REGFILTERPINS kSetupPins[] = {
    {const_cast<LPWSTR>(L"Input"), FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Output"), 1,
     &kAudioType},
    {const_cast<LPWSTR>(L"Output"), FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, const_cast<LPWSTR>(L"Input"), 1,
     &kAudioType},
};
const kit::FilterSetup kSetup = {&kFilterClsid, kFilterName, kMerit, 2, kSetupPins};

const WaveFormat* waveFormat(const AM_MEDIA_TYPE* type) {
    return type && type->cbFormat >= kWaveFormatBytes && type->pbFormat
               ? reinterpret_cast<const WaveFormat*>(type->pbFormat)
               : nullptr;
}

// The engine's own rule, for input and output alike, on top of what the
// pins admit: IEEE float only.
HRESULT checkFloat(const WaveFormat& format) {
    return format.wFormatTag == kTagFloat ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

}  // namespace

FilterInputPin::FilterInputPin(Filter& filter) : InputPin(filter, L"Input"), owner_(filter) {}

HRESULT FilterInputPin::checkMediaType(const AM_MEDIA_TYPE* type) {
    if (checking_) return S_OK;
    checking_ = true;
    HRESULT hr = owner_.checkFormat(type);
    if (SUCCEEDED(hr) && owner_.output_.isConnected())
        hr = owner_.checkTransform(type, &owner_.output_.mediaType().get());
    checking_ = false;
    return FAILED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
}

HRESULT FilterInputPin::setMediaType(const AM_MEDIA_TYPE* type) {
    InputPin::setMediaType(type);
    return owner_.storeFormat(type, FormatRule::Input);
}

HRESULT FilterInputPin::completeConnect(IPin*) {
    if (!owner_.output_.isConnected() ||
        SUCCEEDED(owner_.checkTransform(&mediaType().get(), &owner_.output_.mediaType().get())))
        return S_OK;
    IFilterGraph* graph = owner_.graph();
    return graph ? graph->Reconnect(&owner_.output_) : VFW_E_NOT_IN_GRAPH;
}

HRESULT STDMETHODCALLTYPE FilterInputPin::Receive(IMediaSample* sample) { return owner_.receive(sample); }

HRESULT STDMETHODCALLTYPE FilterInputPin::EndOfStream() { return owner_.endOfStream(); }

template <class Downstream, class Own>
HRESULT FilterInputPin::passOn(Downstream downstream, Own own) {
    AutoLock hold(owner_.filterLock_);
    if (owner_.output_.isConnected()) {
        const HRESULT hr = downstream(owner_.output_);
        if (FAILED(hr)) return hr;
    }
    return own();
}

HRESULT STDMETHODCALLTYPE FilterInputPin::BeginFlush() {
    return passOn([](FilterOutputPin& out) { return out.deliverBeginFlush(); }, [this] { return InputPin::BeginFlush(); });
}

HRESULT STDMETHODCALLTYPE FilterInputPin::EndFlush() {
    return passOn([](FilterOutputPin& out) { return out.deliverEndFlush(); }, [this] { return InputPin::EndFlush(); });
}

HRESULT STDMETHODCALLTYPE FilterInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return passOn([&](FilterOutputPin& out) { return out.deliverNewSegment(start, stop, rate); },
                  [&] { return InputPin::NewSegment(start, stop, rate); });
}

FilterOutputPin::FilterOutputPin(Filter& filter) : OutputPin(filter, L"Output"), owner_(filter) {}

FilterOutputPin::~FilterOutputPin() { delete position_; }

HRESULT STDMETHODCALLTYPE FilterOutputPin::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IMediaPosition) || IsEqualIID(iid, IID_IMediaSeeking)) {
        {
            AutoLock hold(owner_.filterLock_);
            if (!position_) position_ = new (std::nothrow) kit::PosPassThru(static_cast<IPin*>(this), owner_.input_);
        }
        if (!position_) return E_OUTOFMEMORY;
        return position_->NonDelegatingQueryInterface(iid, out);
    }
    return OutputPin::QueryInterface(iid, out);
}

HRESULT STDMETHODCALLTYPE FilterOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types) return E_POINTER;
    IPin* upstream = owner_.input_.connectedPin();
    if (!upstream) return VFW_E_NOT_CONNECTED;
    const HRESULT hr = upstream->EnumMediaTypes(types);
    upstream->Release();
    return hr;
}

HRESULT FilterOutputPin::checkMediaType(const AM_MEDIA_TYPE* type) {
    if (checking_) return S_OK;
    checking_ = true;
    HRESULT hr = owner_.checkFormat(type);
    if (SUCCEEDED(hr)) {
        hr = owner_.input_.isConnected() ? owner_.checkTransform(&owner_.input_.mediaType().get(), type)
                                         : VFW_E_NOT_CONNECTED;
        if (FAILED(hr) && hr != VFW_E_NOT_CONNECTED) hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    checking_ = false;
    return hr;
}

HRESULT FilterOutputPin::setMediaType(const AM_MEDIA_TYPE* type) {
    if (!owner_.input_.isConnected()) return VFW_E_NOT_CONNECTED;
    OutputPin::setMediaType(type);
    return owner_.storeFormat(type, FormatRule::Output);
}

HRESULT FilterOutputPin::getMediaType(int position, AM_MEDIA_TYPE* type) {
    if (position < 0) return E_INVALIDARG;
    if (!owner_.input_.isConnected() || position > 0) return VFW_S_NO_MORE_ITEMS;
    const AM_MEDIA_TYPE& input = owner_.input_.mediaType().get();
    if (!type || !input.pbFormat || input.cbFormat < kWaveFormatBytes) return E_FAIL;
    *type = input;
    type->pUnk = nullptr;
    type->cbFormat = kWaveFormatBytes;
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(kWaveFormatBytes));
    if (!type->pbFormat) {
        type->cbFormat = 0;
        return E_OUTOFMEMORY;
    }
    std::memcpy(type->pbFormat, input.pbFormat, kWaveFormatBytes);
    // The output keeps the input's format unchanged.
    return S_OK;
}

HRESULT FilterOutputPin::decideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& properties) {
    if (IMemAllocator* upstream = owner_.input_.allocator()) {
        upstream->GetProperties(&properties);
        upstream->Release();
    }
    if (owner_.inputFormat_.nChannels == 1 && owner_.outputFormat_.nChannels == 2) properties.cbBuffer *= 2;
    if (properties.cBuffers < 1) properties.cBuffers = 1;
    if (properties.cbBuffer < 1) properties.cbBuffer = 8192;
    if (properties.cbAlign < 1) properties.cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&properties, &actual);
    if (FAILED(hr)) return hr;
    properties = actual;
    return S_OK;
}

Unknown* Filter::create(IUnknown* outer, HRESULT* result) {
    auto* filter = new (std::nothrow) Filter(outer);
    if (!filter) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    filter->NonDelegatingAddRef();
    if (!filter->mediaParams_ || !filter->runner_ || !filter->runs_) {
        filter->NonDelegatingRelease();
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    *result = S_OK;
    return filter;
}

const kit::FilterSetup& Filter::setup() { return kSetup; }

Filter::Filter(IUnknown* outer)
    : BaseFilter(outer, filterLock_, kFilterClsid, &kSetup),
      PersistStream(streamLock_, kFilterClsid),
      input_(*this),
      output_(*this) {
    mediaParams_ = new (std::nothrow) MediaParams(controllingUnknown());
    if (!mediaParams_) return;
    mediaParams_->NonDelegatingAddRef();
    runner_.reset(new (std::nothrow) DxRunner(*mediaParams_));
    runs_.reset(new (std::nothrow) SampleRuns(*mediaParams_));
}

Filter::~Filter() {
    runs_.reset();
    runner_.reset();
    if (mediaParams_) mediaParams_->NonDelegatingRelease();
}

HRESULT STDMETHODCALLTYPE Filter::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IDispatch)) return answer(static_cast<IDispatch*>(this), out);
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages)) return answer(static_cast<ISpecifyPropertyPages*>(this), out);
    if (IsEqualIID(iid, IID_IPersistStream)) return answer(static_cast<IPersistStream*>(this), out);
    if (IsEqualIID(iid, kIidProgramList)) return answer(static_cast<IProgramList*>(this), out);
    const bool automation = IsEqualIID(iid, kIidMediaParams) || IsEqualIID(iid, kIidMediaParamInfo) ||
                            IsEqualIID(iid, kIidParamCaptureRegistration) || IsEqualIID(iid, kIidParamCaptureCallback);
    if (automation && mediaParams_) return mediaParams_->NonDelegatingQueryInterface(iid, out);
    return BaseFilter::NonDelegatingQueryInterface(iid, out);
}

kit::Pin* Filter::pin(int index) {
    if (index == 0) return &input_;
    if (index == 1) return &output_;
    return nullptr;
}

HRESULT Filter::checkFormat(const AM_MEDIA_TYPE* type) const {
    if (!type) return E_POINTER;
    const WaveFormat* format = waveFormat(type);
    if (!IsEqualGUID(type->majortype, MEDIATYPE_Audio) || type->bTemporalCompression || !format)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const bool pcm16 = (format->wFormatTag == kTagPcm || format->wFormatTag == kTagExtensible) &&
                       format->wBitsPerSample == 16;
    const bool float32 = format->wFormatTag == kTagFloat && format->wBitsPerSample == 32;
    if (!pcm16 && !float32) return VFW_E_TYPE_NOT_ACCEPTED;
    if (format->nChannels != 1 && format->nChannels != 2) return VFW_E_TYPE_NOT_ACCEPTED;
    return checkFloat(*format);
}

HRESULT Filter::checkTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) const {
    if (!in || !out) return E_POINTER;
    HRESULT hr = checkFormat(in);
    if (SUCCEEDED(hr)) hr = checkFormat(out);
    if (FAILED(hr)) return hr;
    if (waveFormat(in)->nSamplesPerSec != waveFormat(out)->nSamplesPerSec) return VFW_E_TYPE_NOT_ACCEPTED;
    const bool bothFloat = waveFormat(in)->wFormatTag == kTagFloat && waveFormat(out)->wFormatTag == kTagFloat;
    return bothFloat ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Filter::storeFormat(const AM_MEDIA_TYPE* type, FormatRule rule) {
    AutoLock hold(filterLock_);
    const HRESULT hr = checkFormat(type);
    if (FAILED(hr)) return hr;
    std::memcpy(rule == FormatRule::Input ? &inputFormat_ : &outputFormat_, type->pbFormat, kWaveFormatBytes);
    mediaParams_->setSampleRate(static_cast<int32_t>(inputFormat_.nSamplesPerSec));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Filter::Stop() {
    AutoLock hold(filterLock_);
    if (stopped()) return S_OK;
    const HRESULT hr = BaseFilter::Stop();
    if (SUCCEEDED(hr)) {
        AutoLock stream(streamLock_);
        freeResources();
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE Filter::Pause() {
    AutoLock hold(filterLock_);
    if (state() == State_Paused) return S_OK;
    const bool wasStopped = stopped();
    // Not under the streaming lock: from running, a sample may be held
    // downstream in a renderer that has paused first.
    restartPosition_ = true;
    const HRESULT hr = BaseFilter::Pause();
    if (!input_.isConnected()) input_.EndOfStream();
    if (wasStopped && SUCCEEDED(hr)) {
        AutoLock stream(streamLock_);
        return allocateResources();
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE Filter::Run(REFERENCE_TIME start) {
    AutoLock hold(filterLock_);
    BaseFilter::Run(start);
    if (!input_.isConnected()) input_.EndOfStream();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Filter::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = kPropertyPageClsid;
    pages->cElems = 1;
    return S_OK;
}

HRESULT Filter::allocateResources() {
    runner_->allocate(static_cast<int32_t>(inputFormat_.nSamplesPerSec));
    return S_OK;
}

void Filter::freeResources() { runner_->release(); }

int Filter::persistSize() { return static_cast<int>(kPersistSize); }

HRESULT Filter::persistLoad(IStream* stream) {
    kit::StreamSource source(stream);
    return dx::persistLoad(mediaParams_, source);
}

HRESULT Filter::persistSave(IStream* stream) {
    kit::StreamSink sink(stream);
    return dx::persistSave(mediaParams_, sink);
}

void BufferView::setSilenceMark(bool mark) {
    silenceMark = mark;
    ISampleSilenceMark* marks = nullptr;
    if (sample && SUCCEEDED(sample->QueryInterface(kIidSampleSilenceMark, reinterpret_cast<void**>(&marks)))) {
        marks->SetSilenceMark(mark ? TRUE : FALSE);
        marks->Release();
    }
}

void BufferView::writeSilence(WORD blockAlign) {
    ISampleSilenceMark* marks = nullptr;
    if (SUCCEEDED(sample->QueryInterface(kIidSampleSilenceMark, reinterpret_cast<void**>(&marks)))) {
        marks->Release();
        return;
    }
    BYTE* data = nullptr;
    if (SUCCEEDED(sample->GetPointer(&data)))
        std::memset(data + byteOffset, 0, static_cast<size_t>(frames) * blockAlign);
}

float* BufferView::framePointer(WORD blockAlign) {
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return nullptr;
    if (silenceMark) writeSilence(blockAlign);
    silenceMark = false;
    return reinterpret_cast<float*>(data + byteOffset);
}

HRESULT Filter::process(BufferView& view) {
    const bool silent = view.silenceMark;
    float* frames = view.framePointer(inputFormat_.nBlockAlign);
    if (!frames) return E_POINTER;
    runner_->render(frames, view.frames, inputFormat_.nChannels, silent);
    return S_OK;
}

HRESULT Filter::deliverView(BufferView& view, HRESULT hr, bool release) {
    if (!view.sample) return E_POINTER;
    HRESULT result = S_OK;
    if (!output_.isConnected()) {
        result = E_UNEXPECTED;
    } else if (hr == S_OK) {
        if (view.silenceMark) view.writeSilence(outputFormat_.nBlockAlign);
        result = view.sample->SetActualDataLength(outputFormat_.nBlockAlign * view.frames);
        if (SUCCEEDED(result)) result = output_.deliver(view.sample);
    } else if (hr == S_FALSE) {
        result = output_.deliverEndOfStream();
    }
    if (release) {
        view.sample->Release();
        view.sample = nullptr;
    }
    return result;
}

HRESULT Filter::receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    AutoLock hold(streamLock_);
    if (inputFormat_.nBlockAlign == 0) return VFW_E_NOT_CONNECTED;
    if (restartPosition_.exchange(false)) streamPosition_ = 0;
    REFERENCE_TIME start = 0, stop = 0;
    if (sample->IsDiscontinuity() == S_OK) {
        const HRESULT timed = sample->GetTime(&start, &stop);
        if (timed == S_OK || timed == VFW_S_NO_STOP_TIME)
            streamPosition_ = start * static_cast<int64_t>(inputFormat_.nSamplesPerSec) / kUnitsPerSecond;
    }
    const int32_t frames = sample->GetActualDataLength() / inputFormat_.nBlockAlign;
    BufferView view{frames, 0, sample, false};
    ISampleSilenceMark* marks = nullptr;
    bool mark = false;
    if (SUCCEEDED(sample->QueryInterface(kIidSampleSilenceMark, reinterpret_cast<void**>(&marks)))) {
        mark = marks->GetSilenceMark() != FALSE;
        marks->Release();
    }
    view.setSilenceMark(mark);

    sample->AddRef();
    HRESULT processed = S_OK;
    const HRESULT hr = runs_->cut(streamPosition_, frames, [&](int32_t offset, int32_t count) {
        view.frames = count;
        view.byteOffset = offset * inputFormat_.nBlockAlign;
        processed = process(view);
        return processed;
    });
    if (FAILED(hr) && SUCCEEDED(processed)) {
        sample->Release();
        return hr;
    }
    view.byteOffset = 0;
    view.frames = frames;
    deliverView(view, processed, true);
    streamPosition_ += frames;
    return S_OK;
}

HRESULT Filter::endOfStream() {
    AutoLock hold(streamLock_);
    if (!output_.isConnected() || outputFormat_.nBlockAlign == 0) return E_UNEXPECTED;
    BufferView view;
    HRESULT hr = output_.getDeliveryBuffer(&view.sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    view.sample->SetTime(nullptr, nullptr);
    view.sample->SetSyncPoint(FALSE);
    view.sample->SetDiscontinuity(FALSE);
    view.sample->SetPreroll(FALSE);
    view.frames = view.sample->GetSize() / outputFormat_.nBlockAlign;
    view.setSilenceMark(true);
    // No tail is rendered after the last input: the end goes downstream at once.
    return deliverView(view, S_FALSE, true);
}

}  // namespace corvane::dx
