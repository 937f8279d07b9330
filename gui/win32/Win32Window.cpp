#include "gui/win32/Win32Window.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdio>

namespace corvane::gui {

namespace {

int32_t buttonsOf(WPARAM keys) {
    int32_t buttons = 0;
    if (keys & MK_LBUTTON) buttons |= kLButton;
    if (keys & MK_MBUTTON) buttons |= kMButton;
    if (keys & MK_RBUTTON) buttons |= kRButton;
    if (keys & MK_SHIFT) buttons |= kShift;
    if (keys & MK_CONTROL) buttons |= kControl;
    if (GetKeyState(VK_MENU) < 0) buttons |= kAlt;
    return buttons;
}

HMODULE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

class Win32Window : public Window {
public:
    explicit Win32Window(Frame& frame) : frame_(frame), module_(thisModule()) {
        // A class of this window's own, gone with it.
        std::swprintf(className_, sizeof className_ / sizeof className_[0], L"CorvaneEditor%p",
                      static_cast<void*>(this));
        bitmapInfo_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bitmapInfo_.bmiHeader.biWidth = frame.size().width();
        bitmapInfo_.bmiHeader.biHeight = -frame.size().height();  // top row first
        bitmapInfo_.bmiHeader.biPlanes = 1;
        bitmapInfo_.bmiHeader.biBitCount = 32;
        bitmapInfo_.bmiHeader.biCompression = BI_RGB;
    }

    bool create(HWND parent) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &Win32Window::procedure;
        windowClass.hInstance = module_;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = className_;
        if (!RegisterClassW(&windowClass)) return false;
        registered_ = true;
        window_ = CreateWindowExW(0, className_, L"", WS_CHILD | WS_VISIBLE, 0, 0, frame_.size().width(),
                                  frame_.size().height(), parent, nullptr, module_, this);
        return window_ != nullptr;
    }

    ~Win32Window() override {
        if (window_) DestroyWindow(window_);
        if (registered_) UnregisterClassW(className_, module_);
    }

    // The host's message loop delivers the window's messages.
    void handleEvents() override {}

    void present() override {
        const auto damage = frame_.takeDamage();
        if (damage.empty() || !window_) return;
        Rect area;
        for (const Rect& r : damage) area = area.united(r);
        if (HDC dc = GetDC(window_)) {
            blit(dc, area);
            ReleaseDC(window_, dc);
        }
    }

private:
    void blit(HDC dc, const Rect& area) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(frame_.size().width()),
                          static_cast<DWORD>(frame_.size().height()), 0, 0, 0,
                          static_cast<UINT>(frame_.size().height()), frame_.pixels().row(0), &bitmapInfo_,
                          DIB_RGB_COLORS);
        RestoreDC(dc, saved);
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
        const Point where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window_, &paint);
                blit(dc, {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom});
                EndPaint(window_, &paint);
                return 0;
            }
            case WM_ERASEBKGND: return 1;
            case WM_LBUTTONDOWN:
                last_ = where;
                SetCapture(window_);
                frame_.mouseDown(where, buttonsOf(wParam));
                return 0;
            case WM_MBUTTONDOWN:
            case WM_RBUTTONDOWN: frame_.mouseDown(where, buttonsOf(wParam)); return 0;
            case WM_MOUSEMOVE:
                last_ = where;
                frame_.mouseMoved(where, buttonsOf(wParam));
                return 0;
            case WM_LBUTTONUP:
                frame_.mouseUp(where, buttonsOf(wParam));
                ReleaseCapture();
                return 0;
            case WM_CAPTURECHANGED:
                // Another window took the mouse mid-drag: the gesture ends
                // here (after a release there is none left to end).
                frame_.mouseUp(last_, 0);
                return 0;
            case WM_MOUSEWHEEL: {
                POINT p{where.x, where.y};
                ScreenToClient(window_, &p);
                const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
                frame_.wheel({p.x, p.y}, notches, buttonsOf(GET_KEYSTATE_WPARAM(wParam)));
                return 0;
            }
            default: return DefWindowProcW(window_, message, wParam, lParam);
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || message == WM_NCDESTROY) {
            if (self) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return self->handle(message, wParam, lParam);
    }

    Frame& frame_;
    HMODULE module_;
    wchar_t className_[64] = {};
    BITMAPINFO bitmapInfo_{};
    bool registered_ = false;
    HWND window_ = nullptr;
    Point last_;
};

}  // namespace

std::unique_ptr<Window> openWin32Window(void* parent, Frame& frame) {
    auto window = std::make_unique<Win32Window>(frame);
    if (!window->create(static_cast<HWND>(parent))) return nullptr;
    return window;
}

}  // namespace corvane::gui
