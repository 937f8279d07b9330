#include "dx/kit/Registration.h"

#include <string>

#include <new>

#include "dx/kit/Module.h"
#include "dx/kit/Unknown.h"

namespace corvane::dx::kit {
namespace {

LONG setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LONG deleteKeyTree(HKEY parent, const std::wstring& path) {
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &key);
    if (error == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
    wchar_t child[256];
    for (;;) {
        DWORD length = sizeof(child) / sizeof(child[0]);
        if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        error = deleteKeyTree(key, child);
        if (error != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    return error == ERROR_SUCCESS ? RegDeleteKeyW(parent, path.c_str()) : error;
}

LONG writeClassKeys(const ClassEntry& entry, const std::wstring& modulePath) {
    wchar_t text[39];
    if (!clsidText(*entry.clsid, text)) return ERROR_INVALID_DATA;
    const std::wstring path = std::wstring(L"CLSID\\") + text;
    HKEY key = nullptr;
    LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return error;
    error = setString(key, nullptr, entry.name);
    HKEY server = nullptr;
    if (error == ERROR_SUCCESS)
        error = RegCreateKeyExW(key, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, &server, nullptr);
    if (error == ERROR_SUCCESS) {
        error = setString(server, nullptr, modulePath);
        if (error == ERROR_SUCCESS) error = setString(server, L"ThreadingModel", L"Both");
        RegCloseKey(server);
    }
    RegCloseKey(key);
    return error;
}

HRESULT registerWithOldMapper(const FilterSetup& setup, bool on) {
    IFilterMapper* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                                  reinterpret_cast<void**>(&mapper));
    if (FAILED(hr)) return hr;
    hr = mapper->UnregisterFilter(*setup.clsid);
    if (on) {
        hr = mapper->RegisterFilter(*setup.clsid, setup.name, setup.merit);
        for (UINT p = 0; SUCCEEDED(hr) && p < setup.pinCount; ++p) {
            const REGFILTERPINS& pin = setup.pins[p];
            hr = mapper->RegisterPin(*setup.clsid, pin.strName, pin.bRendered, pin.bOutput, pin.bZero, pin.bMany,
                                     pin.clsConnectsToFilter ? *pin.clsConnectsToFilter : CLSID_NULL,
                                     pin.strConnectsToPin);
            for (UINT t = 0; SUCCEEDED(hr) && t < pin.nMediaTypes; ++t)
                hr = mapper->RegisterPinType(*setup.clsid, pin.strName, *pin.lpMediaType[t].clsMajorType,
                                             *pin.lpMediaType[t].clsMinorType);
        }
    }
    mapper->Release();
    return hr;
}

class ClassFactory final : public SimpleObject<IClassFactory, IID_IClassFactory> {
public:
    explicit ClassFactory(const ClassEntry& entry) : entry_(entry) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // An aggregated object can only hand its inner unknown to the outer one.
        if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        HRESULT result = S_OK;
        Unknown* object = entry_.create(outer, &result);
        if (!object) return FAILED(result) ? result : E_OUTOFMEMORY;
        result = object->NonDelegatingQueryInterface(iid, out);
        object->NonDelegatingRelease();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lockServer(lock != FALSE);
        return S_OK;
    }

private:
    const ClassEntry& entry_;
};

}  // namespace

LONG deleteKeyTree(const wchar_t* path) { return deleteKeyTree(HKEY_CLASSES_ROOT, path); }

bool clsidText(const CLSID& clsid, wchar_t (&text)[39]) { return StringFromGUID2(clsid, text, 39) == 39; }

HRESULT registerFilter(const FilterSetup& setup, bool on) {
    IFilterMapper2* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                  reinterpret_cast<void**>(&mapper));
    if (FAILED(hr)) return registerWithOldMapper(setup, on);
    hr = mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup.clsid);
    // A filter that was never registered is already as it should be.
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) hr = S_OK;
    if (on) {
        REGFILTER2 filter{};
        filter.dwVersion = 1;
        filter.dwMerit = setup.merit;
        filter.cPins = setup.pinCount;
        filter.rgPins = setup.pins;
        hr = mapper->RegisterFilter(*setup.clsid, setup.name, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                    &filter);
    }
    mapper->Release();
    return hr;
}

HRESULT registerServer(const ClassTable& table, bool on) {
    const HRESULT initialised = CoInitialize(nullptr);
    HRESULT hr = S_OK;
    wchar_t modulePath[MAX_PATH];
    const DWORD length = GetModuleFileNameW(moduleHandle(), modulePath, MAX_PATH);
    if (length == 0 || length == MAX_PATH) hr = HRESULT_FROM_WIN32(GetLastError());
    for (int i = 0; SUCCEEDED(hr) && i < table.count; ++i) {
        const ClassEntry& entry = table.entries[i];
        if (on) {
            const LONG error = writeClassKeys(entry, modulePath);
            if (error != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(error);
            if (SUCCEEDED(hr) && entry.setup) hr = registerFilter(*entry.setup, true);
        } else {
            if (entry.setup) hr = registerFilter(*entry.setup, false);
            wchar_t text[39];
            if (SUCCEEDED(hr) && clsidText(*entry.clsid, text)) {
                const LONG error = deleteKeyTree(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + text);
                if (error != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(error);
            }
        }
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
    return hr;
}

HRESULT getClassObject(const ClassTable& table, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IClassFactory) && !IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    for (int i = 0; i < table.count; ++i) {
        if (!IsEqualCLSID(clsid, *table.entries[i].clsid)) continue;
        auto* factory = new (std::nothrow) ClassFactory(table.entries[i]);
        if (!factory) return E_OUTOFMEMORY;
        *out = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace corvane::dx::kit
