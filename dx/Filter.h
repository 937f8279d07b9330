// CorvaneDX's DirectShow filter: one audio input and one audio output pin,
// 32-bit float mono or stereo, each media sample processed in place in runs
// between the automation change points and passed downstream.
//
// Two locks, as streaming filters keep them: the filter lock serialises
// state changes, connection, format storing, flushing and new segments; the
// streaming lock serialises the data path (Receive, end of stream) and the
// persisted state against it. Stop takes the streaming lock after the
// filter lock before it frees the engine's buffers, once the renderer
// downstream has let go of the sample in flight; a pause from running
// waits for nothing, since that renderer may hold a sample in pause. The
// pins' queries take neither lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <windows.h>
#include <dshow.h>
#include <mmreg.h>

#include "dx/DxPrograms.h"
#include "dx/DxRunner.h"
#include "dx/MediaParams.h"
#include "dx/SampleRuns.h"
#include "dx/kit/BaseFilter.h"
#include "dx/kit/CriticalSection.h"
#include "dx/kit/Module.h"
#include "dx/kit/Pins.h"
#include "dx/kit/PersistStream.h"
#include "dx/kit/PosPassThru.h"
#include "dx/kit/Registration.h"

namespace corvane::dx {

class Filter;

// The first 18 bytes of a wave format block, as stored on connection.
using WaveFormat = WAVEFORMATEX;

enum class FormatRule { Input, Output };

// A run of frames inside one media sample.
struct BufferView {
    int32_t frames = 0;
    int32_t byteOffset = 0;
    IMediaSample* sample = nullptr;
    // The buffer stands for silence that has not been written into it yet.
    bool silenceMark = false;

    // Stores the mark, and on a sample that keeps its own mark, there too.
    void setSilenceMark(bool mark);
    // The run's first frame; a pending silence the sample does not keep
    // itself is written out first.
    float* framePointer(WORD blockAlign);
    void writeSilence(WORD blockAlign);
};

class FilterInputPin final : public kit::InputPin {
public:
    explicit FilterInputPin(Filter& filter);

    HRESULT checkMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT setMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT completeConnect(IPin* receivePin) override;

    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    // Downstream first (a failure stops there), then this pin's own handling.
    template <class Downstream, class Own>
    HRESULT passOn(Downstream downstream, Own own);

    Filter& owner_;
    bool checking_ = false;
};

class FilterOutputPin final : public kit::OutputPin {
public:
    explicit FilterOutputPin(Filter& filter);
    ~FilterOutputPin() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;

    HRESULT checkMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT setMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT getMediaType(int position, AM_MEDIA_TYPE* type) override;
    HRESULT decideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES& properties) override;

private:
    Filter& owner_;
    bool checking_ = false;
    kit::PosPassThru* position_ = nullptr;
};

class Filter final : public kit::BaseFilter,
                     public ISpecifyPropertyPages,
                     public IDispatch,
                     public kit::PersistStream,
                     public IProgramList {
public:
    // The class table's creation function.
    static Unknown* create(IUnknown* outer, HRESULT* result);
    static const kit::FilterSetup& setup();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return controllingUnknown()->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return controllingUnknown()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return controllingUnknown()->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override { return BaseFilter::GetClassID(clsid); }

    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;

    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;
    // IDispatch: not scriptable.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IProgramList: the factory programs.
    HRESULT STDMETHODCALLTYPE GetProgramCount(int32_t* count) override { return programCount(count); }
    HRESULT STDMETHODCALLTYPE GetProgramName(int32_t index, WCHAR* buffer, int32_t characters) override {
        return programName(index, buffer, characters);
    }
    HRESULT STDMETHODCALLTYPE SelectProgram(int32_t index) override { return selectProgram(*mediaParams_, index); }

    int pinCount() override { return 2; }
    kit::Pin* pin(int index) override;

    // The persisted body after the version header.
    int persistSize() override;
    HRESULT persistLoad(IStream* stream) override;
    HRESULT persistSave(IStream* stream) override;

private:
    friend class FilterInputPin;
    friend class FilterOutputPin;

    explicit Filter(IUnknown* outer);
    ~Filter() override;

    // The format rule shared by both pins.
    HRESULT checkFormat(const AM_MEDIA_TYPE* type) const;
    HRESULT checkTransform(const AM_MEDIA_TYPE* in, const AM_MEDIA_TYPE* out) const;
    HRESULT storeFormat(const AM_MEDIA_TYPE* type, FormatRule rule);

    HRESULT receive(IMediaSample* sample);
    HRESULT endOfStream();
    // Renders one run in place.
    HRESULT process(BufferView& view);
    HRESULT deliverView(BufferView& view, HRESULT hr, bool release);
    HRESULT allocateResources();
    void freeResources();

    CriticalSection filterLock_;
    CriticalSection streamLock_;
    FilterInputPin input_;
    FilterOutputPin output_;
    WaveFormat inputFormat_{};
    WaveFormat outputFormat_{};
    int64_t streamPosition_ = 0;  // of the next input frame; the streaming lock's
    std::atomic<bool> restartPosition_{false};
    // Owned through its inner unknown; a part of this object's identity.
    MediaParams* mediaParams_ = nullptr;
    std::unique_ptr<DxRunner> runner_;
    std::unique_ptr<SampleRuns> runs_;
};

}  // namespace corvane::dx
