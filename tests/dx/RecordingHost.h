// The host's side of the capture protocol, writing down what reaches it.
#pragma once

#include <cstdio>
#include <string>

#include "dx/kit/ComTypes.h"

namespace corvane::dx::test {

// The host's side of the capture protocol: "b37 v37=0.5 e37".
class RecordingHost : public IParamCaptureCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE BeginCapture(DWORD n, DWORD* indices) override { return note("b", n, indices, nullptr); }
    HRESULT STDMETHODCALLTYPE ValuesChanged(DWORD n, DWORD* indices, MP_DATA* values) override {
        return note("v", n, indices, values);
    }
    HRESULT STDMETHODCALLTYPE EndCapture(DWORD n, DWORD* indices) override { return note("e", n, indices, nullptr); }

    std::string take() {
        std::string got = calls;
        calls.clear();
        if (!got.empty()) got.pop_back();
        return got;
    }

private:
    HRESULT note(const char* what, DWORD n, DWORD* indices, MP_DATA* values) {
        for (DWORD i = 0; i < n; ++i) {
            char text[48];
            if (values) std::snprintf(text, sizeof text, "%s%u=%g ", what, indices[i], values[i]);
            else std::snprintf(text, sizeof text, "%s%u ", what, indices[i]);
            calls += text;
        }
        return S_OK;
    }
    std::string calls;
};

}  // namespace corvane::dx::test
