#include "dx/page/CorvaneDXPropPage.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "gui/win32/Win32Window.h"

namespace corvane::dx {
namespace {

constexpr UINT_PTR kRefreshTimer = 0;

// A copy in task memory, which the caller frees.
LPOLESTR taskCopy(const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace

HINSTANCE pageModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&pageModule), &module);
    return module;
}

Unknown* CorvaneDXPropPage::create(IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    auto* page = new (std::nothrow) CorvaneDXPropPage();
    if (!page) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    page->NonDelegatingAddRef();  // the class factory's reference
    *result = S_OK;
    return page;
}

CorvaneDXPropPage::~CorvaneDXPropPage() {
    Deactivate();
    releaseObjects();
    if (site_) site_->Release();
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IPropertyPage)) return answer(static_cast<IPropertyPage*>(this), object);
    return Unknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::SetPageSite(IPropertyPageSite* site) {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
}

void CorvaneDXPropPage::releaseObjects() {
    if (panel_) panel_->setObjects(nullptr, nullptr);
    if (capture_) capture_->Release();
    if (mediaParams_) mediaParams_->Release();
    capture_ = nullptr;
    mediaParams_ = nullptr;
}

// The first object that answers IMediaParams gives both pointers.
HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count > 0 && objects == nullptr) return E_POINTER;
    releaseObjects();
    for (ULONG i = 0; i < count && mediaParams_ == nullptr; ++i) {
        if (objects[i] == nullptr) continue;
        if (FAILED(objects[i]->QueryInterface(kIidMediaParams, reinterpret_cast<void**>(&mediaParams_)))) {
            mediaParams_ = nullptr;
            continue;
        }
        if (FAILED(objects[i]->QueryInterface(kIidParamCaptureCallback, reinterpret_cast<void**>(&capture_))))
            capture_ = nullptr;
    }
    if (panel_) panel_->setObjects(mediaParams_, capture_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (rect == nullptr) return E_POINTER;
    if (dialog_) return E_UNEXPECTED;
    dialog_ = CreateDialogParamW(pageModule(), MAKEINTRESOURCEW(kPageDialog), parent, &dialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (!dialog_) return E_FAIL;
    panel_ = std::make_unique<PagePanel>();
    panel_->setObjects(mediaParams_, capture_);
    window_ = gui::openWin32Window(dialog_, *panel_->frame());
    SetTimer(dialog_, kRefreshTimer, kPageForm.tickMs, nullptr);
    Move(rect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Deactivate() {
    if (!dialog_) return E_UNEXPECTED;
    KillTimer(dialog_, kRefreshTimer);
    window_.reset();
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    panel_.reset();
    return S_OK;
}

// The dialog's size in pixels, measured on a hidden copy when the page is
// not active, and never less than the panel: with another font than the
// template's the dialog units come out smaller.
HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_POINTER;
    HWND measured = dialog_;
    if (!measured)
        measured = CreateDialogParamW(pageModule(), MAKEINTRESOURCEW(kPageDialog), GetDesktopWindow(), &dialogProc, 0);
    if (!measured) return E_FAIL;
    RECT client{};
    GetClientRect(measured, &client);
    if (measured != dialog_) DestroyWindow(measured);
    wchar_t caption[64] = L"";
    LoadStringW(pageModule(), kPageCaptionString, caption, 64);
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = taskCopy(caption);
    info->size = {std::max<LONG>(client.right - client.left, kPanelWidth),
                  std::max<LONG>(client.bottom - client.top, kPanelHeight)};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Show(UINT command) {
    if (!dialog_) return E_UNEXPECTED;
    ShowWindow(dialog_, static_cast<int>(command));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Move(LPCRECT rect) {
    if (rect == nullptr) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    MoveWindow(dialog_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::IsPageDirty() { return S_FALSE; }

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Apply() { return S_OK; }

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::Help(LPCOLESTR) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CorvaneDXPropPage::TranslateAccelerator(MSG* message) {
    return message == nullptr ? E_POINTER : S_FALSE;
}

void CorvaneDXPropPage::refresh() {
    if (!panel_) return;
    if (window_) window_->handleEvents();
    panel_->tick();
    panel_->idle();
    if (window_) window_->present();
}

INT_PTR CALLBACK CorvaneDXPropPage::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return FALSE;
    }
    auto* page = reinterpret_cast<CorvaneDXPropPage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (page && message == WM_TIMER && wParam == kRefreshTimer) {
        page->refresh();
        return TRUE;
    }
    return FALSE;
}

}  // namespace corvane::dx
