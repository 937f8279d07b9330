// corvane-dx-check: CorvaneDX.dll's COM server and filter checked from
// outside, through the interfaces a host uses, under Wine or Windows.
// Prints one line per check and exits 1 when any fails.
//   corvane-dx-check [--registered] DLL
// --registered also creates the filter through the registry, as hosts do.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <dshow.h>
#include <mmreg.h>

#include "hosts/dx/GraphFilters.h"
#include "dx/kit/ComTypes.h"

using namespace corvane::render::dx;

namespace {

// {DE3C7405-C195-11D6-9691-C8E297C92840}, {DE3C7406-...}
constexpr CLSID kFilter = {0xDE3C7405, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};
constexpr CLSID kPage = {0xDE3C7406, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};
constexpr CLSID kUnknownClass = {0xDE3C7407, 0xC195, 0x11D6, {0x96, 0x91, 0xC8, 0xE2, 0x97, 0xC9, 0x28, 0x40}};

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

void checkResult(HRESULT got, HRESULT wanted, const std::string& what) {
    check(got == wanted, what + " gives " + hex(wanted) + (got == wanted ? "" : " (got " + hex(got) + ")"));
}

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();

struct Server {
    GetClassObject getClassObject;
    CanUnloadNow canUnloadNow;

    IBaseFilter* createFilter() const {
        IClassFactory* factory = nullptr;
        IBaseFilter* filter = nullptr;
        if (SUCCEEDED(getClassObject(kFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
            factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
            factory->Release();
        }
        return filter;
    }
};

// An outer object for aggregation: only its identity matters.
struct Outer final : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

void checkClassFactory(const Server& server) {
    const struct {
        const CLSID* clsid;
        const IID* iid;
        HRESULT wanted;
        const char* what;
    } objects[] = {
        {&kFilter, &IID_IClassFactory, S_OK, "DllGetClassObject(filter, IClassFactory)"},
        {&kFilter, &IID_IUnknown, S_OK, "DllGetClassObject(filter, IUnknown)"},
        {&kPage, &IID_IClassFactory, S_OK, "DllGetClassObject(page, IClassFactory)"},
        {&kUnknownClass, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE, "DllGetClassObject(unknown class)"},
        {&kFilter, &IID_IBaseFilter, E_NOINTERFACE, "DllGetClassObject(filter, IBaseFilter)"},
    };
    for (const auto& c : objects) {
        void* out = nullptr;
        const HRESULT hr = server.getClassObject(*c.clsid, *c.iid, &out);
        checkResult(hr, c.wanted, c.what);
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(out)->Release();
    }
    Outer outer;
    const struct {
        const CLSID* clsid;
        IUnknown* outer;
        const IID* iid;
        HRESULT wanted;
        const char* what;
    } creations[] = {
        {&kFilter, nullptr, &IID_IBaseFilter, S_OK, "CreateInstance(filter, IBaseFilter)"},
        {&kFilter, &outer, &IID_IUnknown, S_OK, "CreateInstance(filter, aggregated, IUnknown)"},
        {&kFilter, &outer, &IID_IBaseFilter, CLASS_E_NOAGGREGATION, "CreateInstance(filter, aggregated, IBaseFilter)"},
        {&kFilter, nullptr, &IID_IPin, E_NOINTERFACE, "CreateInstance(filter, IPin)"},
        {&kPage, nullptr, &IID_IPropertyPage, S_OK, "CreateInstance(page, IPropertyPage)"},
        {&kPage, &outer, &IID_IUnknown, CLASS_E_NOAGGREGATION, "CreateInstance(page, aggregated, IUnknown)"},
    };
    for (const auto& c : creations) {
        IClassFactory* factory = nullptr;
        server.getClassObject(*c.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        void* out = nullptr;
        const HRESULT hr = factory ? factory->CreateInstance(c.outer, *c.iid, &out) : E_UNEXPECTED;
        checkResult(hr, c.wanted, c.what);
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(out)->Release();
        if (factory) factory->Release();
    }
    checkResult(server.canUnloadNow(), S_OK, "DllCanUnloadNow with nothing alive");
    IBaseFilter* filter = server.createFilter();
    checkResult(server.canUnloadNow(), S_FALSE, "DllCanUnloadNow while a filter lives");
    if (filter) filter->Release();
    IClassFactory* factory = nullptr;
    server.getClassObject(kFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    factory->LockServer(TRUE);
    factory->Release();
    checkResult(server.canUnloadNow(), S_FALSE, "DllCanUnloadNow while the server is locked");
    server.getClassObject(kFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    factory->LockServer(FALSE);
    factory->Release();
    checkResult(server.canUnloadNow(), S_OK, "DllCanUnloadNow after the lock is gone");
}

void checkInterfaces(IBaseFilter* filter) {
    IUnknown* identity = nullptr;
    filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    const struct {
        const IID* iid;
        const char* name;
    } interfaces[] = {
        {&IID_IBaseFilter, "IBaseFilter"},
        {&IID_IMediaFilter, "IMediaFilter"},
        {&IID_IPersist, "IPersist"},
        {&IID_IAMovieSetup, "IAMovieSetup"},
        {&IID_IDispatch, "IDispatch"},
        {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
        {&IID_IPersistStream, "IPersistStream"},
        {&corvane::dx::kIidProgramList, "IProgramList"},
        {&corvane::dx::kIidMediaParams, "IMediaParams"},
        {&corvane::dx::kIidMediaParamInfo, "IMediaParamInfo"},
        {&corvane::dx::kIidParamCaptureRegistration, "IParamCaptureRegistration"},
        {&corvane::dx::kIidParamCaptureCallback, "IParamCaptureCallback"},
    };
    for (const auto& i : interfaces) {
        IUnknown* itf = nullptr;
        IUnknown* back = nullptr;
        const HRESULT hr = filter->QueryInterface(*i.iid, reinterpret_cast<void**>(&itf));
        if (SUCCEEDED(hr)) itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
        check(SUCCEEDED(hr) && back == identity, std::string("the filter answers ") + i.name + " with its own identity");
        if (back) back->Release();
        if (itf) itf->Release();
    }
    identity->Release();

    IDispatch* dispatch = nullptr;
    filter->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    UINT count = 0;
    checkResult(dispatch->GetTypeInfoCount(&count), E_NOTIMPL, "IDispatch::GetTypeInfoCount");
    dispatch->Release();

    ISpecifyPropertyPages* pages = nullptr;
    filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages));
    checkResult(pages->GetPages(nullptr), E_POINTER, "GetPages(null)");
    CAUUID list{};
    const HRESULT hr = pages->GetPages(&list);
    check(hr == S_OK && list.cElems == 1 && IsEqualGUID(list.pElems[0], kPage), "GetPages names the one page");
    CoTaskMemFree(list.pElems);
    pages->Release();

    CLSID clsid{};
    filter->GetClassID(&clsid);
    check(IsEqualCLSID(clsid, kFilter), "GetClassID gives the filter's class");
    const struct {
        const wchar_t* id;
        PIN_DIRECTION direction;
    } pins[] = {{L"Input", PINDIR_INPUT}, {L"Output", PINDIR_OUTPUT}};
    for (const auto& p : pins) {
        IPin* pin = nullptr;
        PIN_DIRECTION direction = PINDIR_INPUT;
        if (SUCCEEDED(filter->FindPin(p.id, &pin))) pin->QueryDirection(&direction);
        check(pin && direction == p.direction, "the filter has its pin " + std::string(p.id[0] == L'I' ? "Input" : "Output"));
        if (pin) pin->Release();
    }
}

struct FormatCase {
    const char* what;
    WORD tag;
    WORD channels;
    DWORD rate;
    WORD bits;
    ULONG formatBytes;
    bool video;
    bool compressed;
    HRESULT wanted;
};

void checkFormats(IBaseFilter* filter) {
    const FormatCase cases[] = {
        {"float stereo 44.1 kHz", WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, 18, false, false, S_OK},
        {"float mono 8 kHz", WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 32, 18, false, false, S_OK},
        {"float mono 96 kHz", WAVE_FORMAT_IEEE_FLOAT, 1, 96000, 32, 18, false, false, S_OK},
        {"float stereo 192 kHz", WAVE_FORMAT_IEEE_FLOAT, 2, 192000, 32, 18, false, false, S_OK},
        {"16-bit PCM", WAVE_FORMAT_PCM, 2, 44100, 16, 18, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"16-bit extensible", WAVE_FORMAT_EXTENSIBLE, 2, 44100, 16, 40, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"32-bit float extensible", WAVE_FORMAT_EXTENSIBLE, 2, 44100, 32, 40, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"float with 24 bits", WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 24, 18, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"float with 3 channels", WAVE_FORMAT_IEEE_FLOAT, 3, 44100, 32, 18, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"a 16-byte format block", WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, 16, false, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"a video type", WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, 18, true, false, VFW_E_TYPE_NOT_ACCEPTED},
        {"a compressed type", WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, 18, false, true, VFW_E_TYPE_NOT_ACCEPTED},
    };
    // A connector for the input pin to receive from.
    auto* source = new PushSource({0.0f, 0.0f}, floatFormat(44100, 2), {1});
    IBaseFilter* sourceFilter = nullptr;
    source->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sourceFilter));
    IPin* connector = nullptr;
    sourceFilter->FindPin(L"Output", &connector);
    IPin* input = nullptr;
    IPin* output = nullptr;
    filter->FindPin(L"Input", &input);
    filter->FindPin(L"Output", &output);
    for (const FormatCase& c : cases) {
        BYTE block[40] = {};
        auto* format = reinterpret_cast<WAVEFORMATEX*>(block);
        format->wFormatTag = c.tag;
        format->nChannels = c.channels;
        format->nSamplesPerSec = c.rate;
        format->wBitsPerSample = c.bits;
        format->nBlockAlign = static_cast<WORD>(c.channels * c.bits / 8);
        format->nAvgBytesPerSec = c.rate * format->nBlockAlign;
        format->cbSize = static_cast<WORD>(c.formatBytes > 18 ? c.formatBytes - 18 : 0);
        AM_MEDIA_TYPE type{};
        type.majortype = c.video ? MEDIATYPE_Video : MEDIATYPE_Audio;
        type.subtype = MEDIASUBTYPE_IEEE_FLOAT;
        type.formattype = FORMAT_WaveFormatEx;
        type.bTemporalCompression = c.compressed;
        type.cbFormat = c.formatBytes;
        type.pbFormat = block;
        const HRESULT hr = input->ReceiveConnection(connector, &type);
        checkResult(hr, c.wanted, std::string("the input pin offered ") + c.what);
        if (SUCCEEDED(hr)) input->Disconnect();
    }
    AM_MEDIA_TYPE type{};
    fillMediaType(type, floatFormat(44100, 2));
    auto* sink = new CollectingSink();
    IBaseFilter* sinkFilter = nullptr;
    sink->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sinkFilter));
    IPin* sinkPin = nullptr;
    sinkFilter->FindPin(L"Input", &sinkPin);
    checkResult(output->Connect(sinkPin, &type), VFW_E_NOT_CONNECTED, "connecting the output before the input");
    IEnumMediaTypes* types = nullptr;
    checkResult(output->EnumMediaTypes(&types), VFW_E_NOT_CONNECTED, "the output's types before the input connects");
    CoTaskMemFree(type.pbFormat);
    for (IUnknown* p : {static_cast<IUnknown*>(sinkPin), static_cast<IUnknown*>(sinkFilter),
                        static_cast<IUnknown*>(connector), static_cast<IUnknown*>(sourceFilter),
                        static_cast<IUnknown*>(input), static_cast<IUnknown*>(output)})
        p->Release();
}

IStream* memoryStream(const std::vector<BYTE>& bytes) {
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ULONG written = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::vector<BYTE> streamBytes(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    const auto* data = static_cast<const BYTE*>(GlobalLock(memory));
    std::vector<BYTE> bytes(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return bytes;
}

void checkPersistence(IBaseFilter* filter) {
    IPersistStream* persist = nullptr;
    IMediaParams* params = nullptr;
    filter->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    filter->QueryInterface(corvane::dx::kIidMediaParams, reinterpret_cast<void**>(&params));
    ULARGE_INTEGER size{};
    persist->GetSizeMax(&size);
    check(size.QuadPart == 444, "GetSizeMax gives 444");
    checkResult(persist->IsDirty(), S_FALSE, "IsDirty of a new filter");
    params->SetParam(2, 0.25f);
    IStream* stream = memoryStream({});
    checkResult(persist->Save(stream, FALSE), S_OK, "Save");
    const std::vector<BYTE> saved = streamBytes(stream);
    stream->Release();
    const WCHAR header[] = L"00000000000 ";
    check(saved.size() == 444 && std::memcmp(saved.data(), header, 24) == 0,
          "a saved state is 444 bytes behind eleven UTF-16 zeros and a blank");
    checkResult(persist->IsDirty(), S_OK, "IsDirty after Save without clearing");

    std::vector<BYTE> malformed = saved;
    malformed[4] = 'x';
    stream = memoryStream(malformed);
    checkResult(persist->Load(stream), VFW_E_INVALID_FILE_FORMAT, "Load of a malformed header");
    stream->Release();
    params->SetParam(2, 0.75f);
    stream = memoryStream(std::vector<BYTE>(saved.begin(), saved.begin() + 100));
    checkResult(persist->Load(stream), E_FAIL, "Load of a state cut after 100 bytes");
    stream->Release();
    MP_DATA mix = 0.0f;
    params->GetParam(2, &mix);
    check(mix == 0.75f, "a state that fails to load changes nothing");
    stream = memoryStream(saved);
    checkResult(persist->Load(stream), S_OK, "Load of the saved state");
    stream->Release();
    params->GetParam(2, &mix);
    check(mix == 0.25f, "the loaded state restores what was saved");
    params->Release();
    persist->Release();
}

void checkPrograms(IBaseFilter* filter) {
    IProgramList* programs = nullptr;
    filter->QueryInterface(corvane::dx::kIidProgramList, reinterpret_cast<void**>(&programs));
    int32_t count = 0;
    programs->GetProgramCount(&count);
    check(count == 61, "the program list holds 61 programs");
    WCHAR name[64] = {};
    programs->GetProgramName(0, name, 64);
    check(std::wcscmp(name, L"[00] Default") == 0, "program 0 is \"[00] Default\"");
    checkResult(programs->GetProgramName(61, name, 64), E_INVALIDARG, "the name of program 61");
    checkResult(programs->SelectProgram(-1), E_INVALIDARG, "selecting program -1");
    programs->Release();
}

// What a host's user-interface thread asks while audio streams.
DWORD WINAPI askWhileStreaming(void* filterPointer) {
    auto* filter = static_cast<IBaseFilter*>(filterPointer);
    for (const wchar_t* id : {L"Input", L"Output"}) {
        IPin* pin = nullptr;
        if (FAILED(filter->FindPin(id, &pin))) return 1;
        IPin* connected = nullptr;
        AM_MEDIA_TYPE type{};
        PIN_INFO info{};
        IEnumMediaTypes* types = nullptr;
        const bool answered = pin->ConnectedTo(&connected) == S_OK && pin->ConnectionMediaType(&type) == S_OK &&
                              pin->QueryPinInfo(&info) == S_OK && pin->EnumMediaTypes(&types) == S_OK;
        if (connected) connected->Release();
        CoTaskMemFree(type.pbFormat);
        if (info.pFilter) info.pFilter->Release();
        if (types) types->Release();
        pin->Release();
        if (!answered) return 1;
    }
    IMediaParams* params = nullptr;
    filter->QueryInterface(corvane::dx::kIidMediaParams, reinterpret_cast<void**>(&params));
    MP_DATA value = 0.0f;
    const bool automated = params->GetParam(2, &value) == S_OK && params->SetParam(2, value) == S_OK;
    params->Release();
    FILTER_STATE state;
    return automated && filter->GetState(0, &state) == S_OK ? 0 : 1;
}

// The renderer holds the first sample in pause while CorvaneDX's streaming
// thread waits inside Receive: the queries a graph and a host make then
// must still be answered, and the graph must run on to the end.
void checkQueriesWhileASampleIsHeld(const Server& server) {
    IBaseFilter* filter = server.createFilter();
    {
        RenderGraph graph(filter, std::vector<float>(2 * 44100, 0.25f), floatFormat(44100, 2), {1024});
        std::string error;
        check(graph.build(error), "the graph builds " + error);
        graph.control()->Pause();
        check(graph.sink().waitForHeldSample(10000), "a sample reaches the renderer in pause");
        HANDLE asker = CreateThread(nullptr, 0, &askWhileStreaming, filter, 0, nullptr);
        // A bound on a deadlock, not a speed limit: the answers take microseconds.
        const bool returned = WaitForSingleObject(asker, 20000) == WAIT_OBJECT_0;
        DWORD exitCode = 1;
        if (returned) GetExitCodeThread(asker, &exitCode);
        check(returned && exitCode == 0, "pins and parameters answer while a sample is held downstream");
        if (!returned) {
            // The graph is locked up: nothing more can run or be released.
            std::printf("%d failed\n", failures);
            std::fflush(stdout);
            ExitProcess(1);
        }
        graph.control()->Run();
        long code = 0;
        checkResult(graph.events()->WaitForCompletion(20000, &code), S_OK, "the held graph runs to the end");
        check(graph.sink().samples().size() == 2 * 44100 && graph.sink().endsOfStream() == 1,
              "every frame and one end of stream reach the renderer");
        if (returned) CloseHandle(asker);
    }
    filter->Release();
}

// Hands CorvaneDX's input one sample of 480 stereo frames of 0.25 and
// tells whether it came out unchanged (bypassed).
bool passesUnchanged(IMemInputPin* input, IMemAllocator* allocator, CollectingSink& sink, REFERENCE_TIME start,
                     bool discontinuity) {
    constexpr int kFrames = 480;
    IMediaSample* sample = nullptr;
    if (FAILED(allocator->GetBuffer(&sample, nullptr, nullptr, 0))) return false;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    auto* frames = reinterpret_cast<float*>(data);
    for (int i = 0; i < 2 * kFrames; ++i) frames[i] = 0.25f;
    sample->SetActualDataLength(kFrames * 8);
    REFERENCE_TIME stop = start + 100000;
    sample->SetTime(&start, &stop);
    sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
    const size_t before = sink.samples().size();
    input->Receive(sample);
    sample->Release();
    const std::vector<float>& out = sink.samples();
    if (out.size() != before + 2 * kFrames) return false;
    for (size_t i = before; i < out.size(); ++i)
        if (out[i] != 0.25f) return false;
    return true;
}

// Bypass is on from 1 s to 2 s, off before and after: a sample is passed unchanged exactly
// when the stream position puts it there. A discontinuity's time sets the
// position; a sample without one follows on from the one before.
void checkDiscontinuitiesPlaceTheStream(const Server& server) {
    IBaseFilter* filter = server.createFilter();
    IMediaParams* params = nullptr;
    filter->QueryInterface(corvane::dx::kIidMediaParams, reinterpret_cast<void**>(&params));
    params->SetParam(2, 1.0f);  // all wet: unbypassed output differs from the input
    MP_ENVELOPE_SEGMENT bypass[] = {{0, 10000000, 0.0f, 0.0f, MP_CURVE_JUMP, 0},
                                    {10000000, 20000000, 1.0f, 1.0f, MP_CURVE_JUMP, 0},
                                    {20000000, 30000000, 0.0f, 0.0f, MP_CURVE_JUMP, 0}};
    params->AddEnvelope(43, 3, bypass);
    params->Release();

    auto* source = new PushSource({}, floatFormat(48000, 2), {480});
    auto* sink = new CollectingSink();
    IBaseFilter* sourceFilter = nullptr;
    IBaseFilter* sinkFilter = nullptr;
    source->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sourceFilter));
    sink->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sinkFilter));
    IPin *sourceOut = nullptr, *in = nullptr, *out = nullptr, *sinkIn = nullptr;
    sourceFilter->FindPin(L"Output", &sourceOut);
    filter->FindPin(L"Input", &in);
    filter->FindPin(L"Output", &out);
    sinkFilter->FindPin(L"Input", &sinkIn);
    AM_MEDIA_TYPE type{};
    fillMediaType(type, floatFormat(48000, 2));
    const bool connected = SUCCEEDED(sourceOut->Connect(in, &type)) && SUCCEEDED(out->Connect(sinkIn, nullptr));
    CoTaskMemFree(type.pbFormat);
    check(connected, "the filter connects pin to pin without a graph");
    IMemInputPin* input = nullptr;
    IMemAllocator* allocator = nullptr;
    in->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
    input->GetAllocator(&allocator);
    allocator->Commit();
    sinkFilter->Run(0);
    filter->Run(0);
    constexpr REFERENCE_TIME kSecond = 10000000;
    check(passesUnchanged(input, allocator, *sink, kSecond, true),
          "a discontinuity at 1 s puts the stream at frame 48000 of 48 kHz");
    check(passesUnchanged(input, allocator, *sink, 0, false),
          "a sample without a discontinuity follows on, whatever its time");
    check(!passesUnchanged(input, allocator, *sink, kSecond / 2, true),
          "a discontinuity at 0.5 s puts the stream before the bypass");
    check(!passesUnchanged(input, allocator, *sink, 2 * kSecond + kSecond / 10, true),
          "a discontinuity at 2.1 s puts the stream past the bypass");
    filter->Stop();
    sinkFilter->Stop();
    allocator->Decommit();
    for (IUnknown* p : {static_cast<IUnknown*>(allocator), static_cast<IUnknown*>(input),
                        static_cast<IUnknown*>(sinkIn), static_cast<IUnknown*>(out), static_cast<IUnknown*>(in),
                        static_cast<IUnknown*>(sourceOut), static_cast<IUnknown*>(sinkFilter),
                        static_cast<IUnknown*>(sourceFilter), static_cast<IUnknown*>(filter)})
        p->Release();
}

}  // namespace

int main(int argc, char** argv) {
    bool registered = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--registered") == 0)
            registered = true;
        else
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: corvane-dx-check [--registered] CorvaneDX.dll\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE library = LoadLibraryA(path);
    if (!library) {
        std::fprintf(stderr, "corvane-dx-check: cannot load %s\n", path);
        return 2;
    }
    const Server server{reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject"))),
                        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(library, "DllCanUnloadNow")))};
    checkClassFactory(server);
    IBaseFilter* filter = server.createFilter();
    checkInterfaces(filter);
    checkFormats(filter);
    checkPersistence(filter);
    checkPrograms(filter);
    filter->Release();
    checkDiscontinuitiesPlaceTheStream(server);
    checkQueriesWhileASampleIsHeld(server);
    if (registered) {
        IBaseFilter* created = nullptr;
        const HRESULT hr = CoCreateInstance(kFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                            reinterpret_cast<void**>(&created));
        checkResult(hr, S_OK, "CoCreateInstance of the registered filter");
        if (created) created->Release();
    }
    CoUninitialize();
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
