// corvane-dx-page: creates CorvaneDX (CorvaneDX.dll beside the program)
// through its class factory, registers the host's capture callback on it,
// asks it for its property pages and opens them in the system's property
// frame (OleCreatePropertyFrame), as a DirectX host does.
//
//   corvane-dx-page [--set INDEX=VALUE]... [--stream FILE.wav]
//   corvane-dx-page --check
//
// Prints "panel X Y", the panel's top left corner on the screen, once the
// page is up, then each capture call the host receives as it comes ("b37",
// "v37=0.5", "e37"); a line "close" on standard input closes the frame.
// Then it prints "param INDEX VALUE" for the 52 values, and exits 0. --check makes
// the calls a frame makes on the page, without showing it, and prints what
// each answered ("page Apply 0x00000000"). --stream plays the file through
// the filter again and again, in a graph of the system's filter graph
// manager, while the page is open, so that its meters and readout move.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <windows.h>
#include <olectl.h>

#include "dx/kit/ComTypes.h"
#include "hosts/dx/GraphFilters.h"
#include "tools/Wav.h"
#include "dx/Identity.h"
#include "dx/ParamInfo.h"

namespace {

using namespace corvane::dx;

// The host's capture callback: prints each call at once, so that a script
// working the page sees when a click has arrived.
class HostCapture : public IParamCaptureCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidParamCaptureCallback)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE BeginCapture(DWORD n, DWORD* indices) override { return note('b', n, indices, nullptr); }
    HRESULT STDMETHODCALLTYPE ValuesChanged(DWORD n, DWORD* indices, MP_DATA* values) override {
        return note('v', n, indices, values);
    }
    HRESULT STDMETHODCALLTYPE EndCapture(DWORD n, DWORD* indices) override { return note('e', n, indices, nullptr); }

private:
    HRESULT note(char what, DWORD n, DWORD* indices, MP_DATA* values) {
        for (DWORD i = 0; i < n; ++i) {
            if (values) std::printf("%c%lu=%g\n", what, static_cast<unsigned long>(indices[i]), values[i]);
            else std::printf("%c%lu\n", what, static_cast<unsigned long>(indices[i]));
        }
        std::fflush(stdout);
        return S_OK;
    }
};

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// CorvaneDX.dll beside this program: its class factory for a class.
IClassFactory* factoryOf(GetClassObject getClassObject, REFCLSID clsid) {
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    return factory;
}

BOOL CALLBACK findPanel(HWND window, LPARAM found) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (std::wcsncmp(name, L"CorvaneEditor", 13) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    EnumChildWindows(window, &findPanel, found);
    return *reinterpret_cast<HWND*>(found) == nullptr;
}

// Waits for the panel, tells where it is, and closes its frame on "close".
DWORD WINAPI watch(void*) {
    HWND panel = nullptr;
    for (int i = 0; i < 400 && panel == nullptr; ++i) {
        Sleep(50);
        EnumWindows(&findPanel, reinterpret_cast<LPARAM>(&panel));
    }
    if (panel == nullptr) {
        std::fprintf(stderr, "corvane-dx-page: the page did not open\n");
        std::exit(1);
    }
    // The frame places and shows itself after the page is there: the corner
    // is told once the panel is visible and has stayed where it is.
    RECT rect{}, before{};
    for (int i = 0; i < 100; ++i) {
        GetWindowRect(panel, &rect);
        if (IsWindowVisible(panel) && EqualRect(&rect, &before)) break;
        before = rect;
        Sleep(100);
    }
    std::printf("panel %ld %ld\n", rect.left, rect.top);
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "close", 5) != 0) {
    }
    PostMessageW(GetAncestor(panel, GA_ROOT), WM_CLOSE, 0, 0);
    return 0;
}

void answered(const char* call, HRESULT hr) {
    std::printf("page %s 0x%08lx\n", call, static_cast<unsigned long>(hr));
}

// The page as a frame meets it, each answer printed.
int checkPage(IUnknown* filter) {
    IPropertyPage* page = nullptr;
    IUnknown* outer = filter;
    void* refused = nullptr;
    answered("CreateInstance(aggregated)",
             CoCreateInstance(kPropertyPageClsid, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &refused));
    const HRESULT created = CoCreateInstance(kPropertyPageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                             reinterpret_cast<void**>(&page));
    answered("CreateInstance", created);
    if (FAILED(created)) return 1;
    PROPPAGEINFO info{};
    answered("GetPageInfo", page->GetPageInfo(&info));
    char title[64] = "";
    if (info.pszTitle) WideCharToMultiByte(CP_UTF8, 0, info.pszTitle, -1, title, sizeof title, nullptr, nullptr);
    std::printf("page title %s\n", title);
    std::printf("page size %ld %ld\n", info.size.cx, info.size.cy);
    CoTaskMemFree(info.pszTitle);
    answered("GetPageInfo(null)", page->GetPageInfo(nullptr));
    answered("Deactivate(inactive)", page->Deactivate());
    answered("SetObjects(1, null)", page->SetObjects(1, nullptr));
    IUnknown* none = nullptr;
    answered("SetObjects(no media parameters)", page->SetObjects(1, &none));
    answered("SetObjects", page->SetObjects(1, &filter));
    answered("IsPageDirty", page->IsPageDirty());
    answered("Apply", page->Apply());
    answered("SetObjects(0)", page->SetObjects(0, nullptr));
    page->Release();
    return 0;
}

}  // namespace

// The file through the filter, from the start again at each end, until stopped.
struct Stream {
    IBaseFilter* filter;
    std::vector<float> frames;  // interleaved stereo
    uint32_t sampleRate;
    volatile bool stopping = false;
};

DWORD WINAPI streamLoop(void* argument) {
    auto& stream = *static_cast<Stream*>(argument);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    while (!stream.stopping) {
        corvane::render::dx::RenderGraph graph(stream.filter, stream.frames,
                                               corvane::render::dx::floatFormat(stream.sampleRate, 2), {1024});
        std::string error;
        if (!graph.build(error) || FAILED(graph.control()->Run())) {
            std::fprintf(stderr, "corvane-dx-page: the stream does not run: %s\n", error.c_str());
            break;
        }
        long code = 0;
        while (!stream.stopping && graph.events()->WaitForCompletion(100, &code) == E_ABORT) {
        }
        graph.control()->Stop();
    }
    CoUninitialize();
    return 0;
}

void fail(const char* what) {
    std::fprintf(stderr, "corvane-dx-page: %s\n", what);
    std::exit(1);
}

int main(int argc, char** argv) {
    const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    CoInitialize(nullptr);
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (length == 0 || length == MAX_PATH || !slash) fail("cannot find the program's folder");
    std::wcscpy(slash + 1, L"CorvaneDX.dll");
    HMODULE library = LoadLibraryW(path);
    if (!library) fail("cannot load CorvaneDX.dll beside the program");
    auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    if (!getClassObject) fail("CorvaneDX.dll has no DllGetClassObject");

    IClassFactory* filterFactory = factoryOf(getClassObject, kFilterClsid);
    IUnknown* filter = nullptr;
    if (!filterFactory || FAILED(filterFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&filter))))
        fail("cannot create the filter");
    filterFactory->Release();
    IMediaParams* params = nullptr;
    IParamCaptureRegistration* registration = nullptr;
    ISpecifyPropertyPages* specify = nullptr;
    if (FAILED(filter->QueryInterface(kIidMediaParams, reinterpret_cast<void**>(&params))) ||
        FAILED(filter->QueryInterface(kIidParamCaptureRegistration, reinterpret_cast<void**>(&registration))) ||
        FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        fail("the filter lacks an interface a host needs");
    Stream stream{nullptr, {}, 0};
    for (int i = check ? 2 : 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stream") == 0 && i + 1 < argc) {
            corvane::render::StereoAudio audio;
            std::string error;
            if (!corvane::render::readWav(argv[++i], audio, error)) {
                std::fprintf(stderr, "corvane-dx-page: %s: %s\n", argv[i], error.c_str());
                return 2;
            }
            stream.sampleRate = audio.sampleRate;
            for (uint64_t f = 0; f < audio.frames(); ++f) {
                stream.frames.push_back(audio.left[f]);
                stream.frames.push_back(audio.right[f]);
            }
            continue;
        }
        unsigned index = 0;
        float value = 0.0f;
        if (std::strcmp(argv[i], "--set") != 0 || i + 1 == argc ||
            std::sscanf(argv[i + 1], "%u=%f", &index, &value) != 2 || params->SetParam(index, value) != S_OK) {
            std::fprintf(stderr, "usage: corvane-dx-page [--set INDEX=VALUE]... [--stream FILE.wav] | --check\n");
            return 2;
        }
        ++i;
    }
    HostCapture host;
    registration->SetCaptureCallback(&host);

    // The frame creates the pages by class: each is served from the DLL's factory.
    CAUUID pages{};
    if (FAILED(specify->GetPages(&pages)) || pages.cElems == 0) fail("the filter names no property page");
    DWORD cookies[8] = {};
    const ULONG served = pages.cElems < 8 ? pages.cElems : 8;
    for (ULONG i = 0; i < served; ++i) {
        IClassFactory* factory = factoryOf(getClassObject, pages.pElems[i]);
        if (!factory || FAILED(CoRegisterClassObject(pages.pElems[i], factory, CLSCTX_INPROC_SERVER,
                                                     REGCLS_MULTIPLEUSE, &cookies[i])))
            fail("cannot serve the page's class");
        factory->Release();
    }

    int status = 0;
    if (check) {
        status = checkPage(filter);
    } else {
        HANDLE streamer = nullptr;
        if (!stream.frames.empty()) {
            if (FAILED(filter->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&stream.filter))))
                fail("the filter is no DirectShow filter");
            streamer = CreateThread(nullptr, 0, &streamLoop, &stream, 0, nullptr);
        }
        HANDLE watcher = CreateThread(nullptr, 0, &watch, nullptr, 0, nullptr);
        const HRESULT shown = OleCreatePropertyFrame(nullptr, 0, 0, L"CorvaneDX", 1, &filter, served, pages.pElems,
                                                     0, 0, nullptr);
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
        if (streamer) {
            stream.stopping = true;
            WaitForSingleObject(streamer, INFINITE);
            CloseHandle(streamer);
            stream.filter->Release();
        }
        if (FAILED(shown)) {
            std::fprintf(stderr, "corvane-dx-page: the property frame failed (0x%08lx)\n",
                         static_cast<unsigned long>(shown));
            status = 1;
        } else {
            for (DWORD i = 0; i < static_cast<DWORD>(kNumMediaParams); ++i) {
                MP_DATA value = 0.0f;
                params->GetParam(i, &value);
                std::printf("param %lu %g\n", static_cast<unsigned long>(i), value);
            }
        }
    }
    for (ULONG i = 0; i < served; ++i) CoRevokeClassObject(cookies[i]);
    CoTaskMemFree(pages.pElems);
    registration->SetCaptureCallback(nullptr);
    registration->Release();
    specify->Release();
    params->Release();
    filter->Release();
    CoUninitialize();
    return status;
}
