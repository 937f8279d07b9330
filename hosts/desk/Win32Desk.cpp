#include <windows.h>

#include "hosts/desk/Desk.h"

namespace corvane::desk {

namespace {

constexpr wchar_t kClassName[] = L"CorvaneEditorCheck";

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL CALLBACK countChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int32_t*>(count);
    return TRUE;
}

class Win32Desk : public Desk {
public:
    Win32Desk(HWND window, int32_t width, int32_t height, std::function<void()> idle)
        : window_(window), width_(width), height_(height), idle_(std::move(idle)) {}
    ~Win32Desk() override {
        DestroyWindow(window_);
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    }

    void* window() override { return window_; }

    void idleFor(int32_t ms) override {
        for (int32_t t = 0; t < ms; t += 10) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            idle_();
            Sleep(10);
        }
    }

    void moveTo(int32_t x, int32_t y) override {
        POINT p{x, y};
        ClientToScreen(window_, &p);
        SetCursorPos(p.x, p.y);
        idleFor(30);
    }

    void leftButton(bool down) override {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        SendInput(1, &input, sizeof input);
        idleFor(30);
    }

    // Under Wine the X server's modifier state replaces any key sent as
    // input with the next pointer event, so keys are left to the X11 run.
    bool modifier(Modifier, bool) override { return false; }

    std::vector<uint32_t> picture() override {
        std::vector<uint32_t> pixels;
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY);
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            pixels.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
            for (int32_t i = 0; i < width_ * height_; ++i) pixels.push_back(p[i] & 0xFFFFFFu);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixels;
    }

    int32_t childWindows() override {
        int32_t count = 0;
        EnumChildWindows(window_, &countChild, reinterpret_cast<LPARAM>(&count));
        return count;
    }

private:
    HWND window_;
    int32_t width_;
    int32_t height_;
    std::function<void()> idle_;
};

}  // namespace

std::unique_ptr<Desk> openDesk(int32_t width, int32_t height, std::function<void()> idle, std::string& error) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    HWND window = CreateWindowExW(0, kClassName, L"corvane-editor-check", style, 0, 0, width, height, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        error = "cannot create a window";
        return nullptr;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return std::make_unique<Win32Desk>(window, width, height, std::move(idle));
}

}  // namespace corvane::desk
