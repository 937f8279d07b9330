// CorvaneDX's property page: our own IPropertyPage. The host hands it the
// filter (SetObjects), gives it a frame window to live in (Activate) and
// takes it down again (Deactivate); between the two the front panel runs
// on the host's interface thread with a 50 ms timer.
//
// Every change reaches the filter at once through the capture protocol,
// so there is never anything to apply: IsPageDirty answers S_FALSE and
// Apply S_OK.
#pragma once

#include <memory>

#include <windows.h>
#include <ocidl.h>

#include "dx/page/PagePanel.h"
#include "dx/kit/Unknown.h"
#include "gui/Window.h"

namespace corvane::dx {

// Resources of dx/resources/PropPage.rc.in.
constexpr int32_t kPageDialog = 200;
constexpr int32_t kPageCaptionString = 1;

class CorvaneDXPropPage : public ComObject<IPropertyPage> {
public:
    // For the class factory: a new page holding one reference, which the
    // factory drops after its QueryInterface. The page cannot be aggregated.
    static Unknown* create(IUnknown* outer, HRESULT* result);

    ~CorvaneDXPropPage() override;

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT STDMETHODCALLTYPE Show(UINT command) override;
    HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR helpDirectory) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message) override;

private:
    CorvaneDXPropPage() : ComObject(nullptr) {}
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void releaseObjects();
    void refresh();

    IPropertyPageSite* site_ = nullptr;
    IMediaParams* mediaParams_ = nullptr;
    IParamCaptureCallback* capture_ = nullptr;
    HWND dialog_ = nullptr;
    std::unique_ptr<PagePanel> panel_;
    std::unique_ptr<gui::Window> window_;
};

// The module that holds the page's resources: the DLL or program this code is linked into.
HINSTANCE pageModule();

}  // namespace corvane::dx
