#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

#include "hosts/desk/Desk.h"

namespace corvane::desk {

namespace {

class X11Desk : public Desk {
public:
    X11Desk(Display* display, Window window, int32_t width, int32_t height, std::function<void()> idle)
        : display_(display), window_(window), width_(width), height_(height), idle_(std::move(idle)) {}
    ~X11Desk() override {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    void* window() override { return reinterpret_cast<void*>(window_); }

    void idleFor(int32_t ms) override {
        for (int32_t t = 0; t < ms; t += 10) {
            XSync(display_, False);
            idle_();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void moveTo(int32_t x, int32_t y) override {
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        idleFor(30);
    }

    void leftButton(bool down) override {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        idleFor(30);
    }

    bool modifier(Modifier key, bool down) override {
        const KeyCode code = XKeysymToKeycode(display_, key == Modifier::Shift ? XK_Shift_L : XK_Control_L);
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        idleFor(30);
        return true;
    }

    std::vector<uint32_t> picture() override {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }

    int32_t childWindows() override {
        XSync(display_, False);
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, window_, &root, &parent, &children, &count);
        if (children) XFree(children);
        return static_cast<int32_t>(count);
    }

private:
    Display* display_;
    Window window_;
    int32_t width_;
    int32_t height_;
    std::function<void()> idle_;
};

}  // namespace

std::unique_ptr<Desk> openDesk(int32_t width, int32_t height, std::function<void()> idle, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display";
        return nullptr;
    }
    int event = 0, code = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &code, &major, &minor)) {
        XCloseDisplay(display);
        error = "the X display has no XTest extension";
        return nullptr;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent e;;) {
        XNextEvent(display, &e);
        if (e.type == MapNotify) break;
    }
    return std::make_unique<X11Desk>(display, window, width, height, std::move(idle));
}

}  // namespace corvane::desk
