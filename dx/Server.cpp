// The in-process COM server: the module entry, the class table and the
// four exported entry points, with the listing under CakewalkPlugIns that
// DirectX-plug-in hosts read to find audio effects.
#include <string>

#include <windows.h>

#include "dx/page/CorvaneDXPropPage.h"
#include "dx/Filter.h"
#include "dx/Identity.h"
#include "dx/kit/Module.h"
#include "dx/kit/Registration.h"

namespace corvane::dx {
namespace {

const kit::ClassEntry kClasses[] = {
    {kFilterName, &kFilterClsid, &Filter::create, &Filter::setup()},
    {kPropertyPageName, &kPropertyPageClsid, &CorvaneDXPropPage::create, nullptr},
};
const kit::ClassTable kTable = {kClasses, 2};

std::wstring hostKeyPath(const CLSID& clsid) {
    wchar_t text[39];
    if (!kit::clsidText(clsid, text)) return {};
    return std::wstring(L"CakewalkPlugIns\\") + text;
}

LONG setAnsiString(HKEY key, const char* name, const std::string& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

std::string toAnsi(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), bytes, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(bytes - 1));
    return ansi;
}

// Lists every filter of the table for hosts; stops at the first error.
bool listForHosts() {
    for (const kit::ClassEntry& entry : kClasses) {
        if (!entry.setup) continue;
        const std::wstring path = hostKeyPath(*entry.clsid);
        HKEY key = nullptr;
        if (path.empty() || RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                            &key, nullptr) != ERROR_SUCCESS)
            return false;
        const bool written = setAnsiString(key, "Description", toAnsi(entry.name)) == ERROR_SUCCESS &&
                             setAnsiString(key, "HelpFilePath", "") == ERROR_SUCCESS &&
                             setAnsiString(key, "HelpFileTopic", "") == ERROR_SUCCESS;
        RegCloseKey(key);
        if (!written) return false;
    }
    return true;
}

// Each filter registers itself once more through its own IAMovieSetup.
void selfRegisterFilters() {
    const HRESULT initialised = CoInitialize(nullptr);
    for (const kit::ClassEntry& entry : kClasses) {
        if (!entry.setup) continue;
        IAMovieSetup* setup = nullptr;
        if (SUCCEEDED(CoCreateInstance(*entry.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IAMovieSetup,
                                       reinterpret_cast<void**>(&setup)))) {
            setup->Register();
            setup->Release();
        }
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
}

}  // namespace
}  // namespace corvane::dx

using namespace corvane::dx;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        kit::setModuleHandle(module);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) { return kit::getClassObject(kTable, clsid, iid, out); }

STDAPI DllCanUnloadNow() { return kit::serverInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
    const HRESULT hr = kit::registerServer(kTable, true);
    if (FAILED(hr)) return hr;
    selfRegisterFilters();
    return listForHosts() ? S_OK : hr;
}

STDAPI DllUnregisterServer() {
    const HRESULT hr = kit::registerServer(kTable, false);
    if (FAILED(hr)) return hr;
    for (const kit::ClassEntry& entry : kClasses) {
        const std::wstring path = hostKeyPath(*entry.clsid);
        if (!path.empty()) kit::deleteKeyTree(path.c_str());
    }
    return S_OK;
}
