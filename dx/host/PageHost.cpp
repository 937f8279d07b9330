// corvane-dx-page: opens CorvaneDX's property page in the system's property
// frame (OleCreatePropertyFrame), as a DirectX host does, over a media-
// parameter object with the host's capture callback registered on it.
//
//   corvane-dx-page [--set INDEX=VALUE]...
//   corvane-dx-page --check
//
// Prints "panel X Y", the panel's top left corner on the screen, once the
// page is up; a line "close" on standard input closes the frame. Then it
// prints every capture call the host received ("b37", "v37=0.5", "e37")
// and "param INDEX VALUE" for the 52 values, and exits 0. --check makes
// the calls a frame makes on the page, without showing it, and prints what
// each answered ("page Apply 0x00000000").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <windows.h>
#include <olectl.h>

#include "CorvaneDXPropPage.h"
#include "Identity.h"
#include "MediaParams.h"
#include "ParamInfo.h"

namespace {

using namespace corvane::dx;

// The host's capture callback: writes each call down.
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

    std::string calls;

private:
    HRESULT note(char what, DWORD n, DWORD* indices, MP_DATA* values) {
        for (DWORD i = 0; i < n; ++i) {
            char text[48];
            if (values) std::snprintf(text, sizeof text, "%c%lu=%g\n", what, static_cast<unsigned long>(indices[i]), values[i]);
            else std::snprintf(text, sizeof text, "%c%lu\n", what, static_cast<unsigned long>(indices[i]));
            calls += text;
        }
        return S_OK;
    }
};

// Serves the page's class to OleCreatePropertyFrame, inside this process.
class PageFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        HRESULT result = S_OK;
        corvane::dx::Unknown* page = CorvaneDXPropPage::create(outer, &result);
        if (!page) return result;
        page->NonDelegatingAddRef();
        result = page->NonDelegatingQueryInterface(iid, object);
        page->NonDelegatingRelease();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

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
    RECT rect{};
    GetWindowRect(panel, &rect);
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

int main(int argc, char** argv) {
    CoInitialize(nullptr);
    auto* params = new MediaParams(nullptr);
    params->NonDelegatingAddRef();
    const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    for (int i = check ? 2 : 1; i < argc; ++i) {
        unsigned index = 0;
        float value = 0.0f;
        if (std::strcmp(argv[i], "--set") != 0 || i + 1 == argc ||
            std::sscanf(argv[i + 1], "%u=%f", &index, &value) != 2 || params->SetParam(index, value) != S_OK) {
            std::fprintf(stderr, "usage: corvane-dx-page [--set INDEX=VALUE]... | --check\n");
            return 2;
        }
        ++i;
    }
    HostCapture host;
    params->SetCaptureCallback(&host);

    PageFactory factory;
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(kPropertyPageClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
        std::fprintf(stderr, "corvane-dx-page: cannot serve the page's class\n");
        return 1;
    }
    IUnknown* object = static_cast<IMediaParams*>(params);
    if (check) {
        const int status = checkPage(object);
        CoRevokeClassObject(cookie);
        params->NonDelegatingRelease();
        CoUninitialize();
        return status;
    }
    HANDLE watcher = CreateThread(nullptr, 0, &watch, nullptr, 0, nullptr);
    CLSID page = kPropertyPageClsid;
    const HRESULT shown = OleCreatePropertyFrame(nullptr, 0, 0, L"CorvaneDX", 1, &object, 1, &page, 0, 0, nullptr);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
    CoRevokeClassObject(cookie);
    if (FAILED(shown)) {
        std::fprintf(stderr, "corvane-dx-page: the property frame failed (0x%08lx)\n", static_cast<unsigned long>(shown));
        return 1;
    }
    std::fputs(host.calls.c_str(), stdout);
    for (DWORD i = 0; i < static_cast<DWORD>(kNumMediaParams); ++i) {
        MP_DATA value = 0.0f;
        params->GetParam(i, &value);
        std::printf("param %lu %g\n", static_cast<unsigned long>(i), value);
    }
    params->SetCaptureCallback(nullptr);
    params->NonDelegatingRelease();
    CoUninitialize();
    return 0;
}
