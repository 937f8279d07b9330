#include "GraphFilters.h"

#include <algorithm>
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

HRESULT STDMETHODCALLTYPE PushSource::Run(REFERENCE_TIME start) {
    AutoLock hold(lock_);
    const HRESULT hr = BaseFilter::Run(start);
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

CollectingSink::CollectingSink() : BaseFilter(nullptr, lock_, CLSID_NULL), pin_(*this) {}

HRESULT STDMETHODCALLTYPE CollectingSink::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IAMFilterMiscFlags)) return answer(static_cast<IAMFilterMiscFlags*>(this), out);
    return BaseFilter::NonDelegatingQueryInterface(iid, out);
}

}  // namespace corvane::render::dx
