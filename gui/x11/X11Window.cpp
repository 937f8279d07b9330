#include "gui/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace corvane::gui {

namespace {

// Xlib has one error handler and one I/O error handler for the whole
// process, and its default ones end the process, as a toolkit's often do.
// The editor's own connection does its I/O only while a trap lives: its
// errors are noted instead, and a lost connection marks the display dead;
// errors of any other connection, such as the host's, go on to the handlers
// that were in place, which the trap puts back when it ends, after the
// replies to its requests.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : lock_(traps()), display_(display) {
        trappedDisplay() = display;
        trapFailed() = false;
        previousHandler() = XSetErrorHandler(&ErrorTrap::handle);
        previousIOHandler() = XSetIOErrorHandler(&ErrorTrap::handleIO);
    }
    ~ErrorTrap() {
        if (display_ && !connectionLost(display_) && LastKnownRequestProcessed(display_) + 1 != NextRequest(display_))
            sync();
        // Handlers someone else installed meanwhile stay.
        const XErrorHandler current = XSetErrorHandler(previousHandler());
        if (current != &ErrorTrap::handle) XSetErrorHandler(current);
        const XIOErrorHandler currentIO = XSetIOErrorHandler(previousIOHandler());
        if (currentIO != &ErrorTrap::handleIO) XSetIOErrorHandler(currentIO);
        trappedDisplay() = nullptr;
    }

    // Once the server is gone, Xlib turns every later call on the display
    // into nothing but this handler's return, instead of the process's exit.
    static void keepAliveOnLoss(Display* display) { XSetIOErrorExitHandler(display, &ErrorTrap::lost, nullptr); }
    static bool connectionLost(Display* display) { return display == lostDisplay(); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the replies to every request so far; false when one failed
    // or the connection is lost.
    bool sync() {
        if (connectionLost(display_)) return false;
        XSync(display_, False);
        return !trapFailed() && !connectionLost(display_);
    }
    // Closes the display; what the closing reports is caught too.
    void closeDisplay() {
        XCloseDisplay(display_);
        if (connectionLost(display_)) lostDisplay() = nullptr;
        display_ = nullptr;
    }

private:
    // One trap at a time in the process: the handler is the process's.
    static std::mutex& traps() {
        static std::mutex m;
        return m;
    }
    static std::atomic<Display*>& trappedDisplay() {
        static std::atomic<Display*> d{nullptr};
        return d;
    }
    static std::atomic<bool>& trapFailed() {
        static std::atomic<bool> f{false};
        return f;
    }
    static std::atomic<XErrorHandler>& previousHandler() {
        static std::atomic<XErrorHandler> h{nullptr};
        return h;
    }
    static std::atomic<XIOErrorHandler>& previousIOHandler() {
        static std::atomic<XIOErrorHandler> h{nullptr};
        return h;
    }
    // The editor's display whose server went away (one editor's at a time
    // is enough: a lost server takes every editor's connection with it, and
    // each finds out in its own trap).
    static std::atomic<Display*>& lostDisplay() {
        static std::atomic<Display*> d{nullptr};
        return d;
    }
    static int handle(Display* display, XErrorEvent* error) {
        if (display == trappedDisplay()) {
            trapFailed() = true;
            return 0;
        }
        const XErrorHandler next = previousHandler();
        return next ? next(display, error) : 0;
    }
    static int handleIO(Display* display) {
        if (display == trappedDisplay()) {
            lostDisplay() = display;
            return 0;
        }
        const XIOErrorHandler next = previousIOHandler();
        return next ? next(display) : 0;
    }
    static void lost(Display*, void*) {}

    std::lock_guard<std::mutex> lock_;
    Display* display_;
};

int32_t buttonsOf(unsigned int state) {
    int32_t buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

unsigned int maskOfButton(unsigned int button) {
    switch (button) {
        case Button1: return Button1Mask;
        case Button2: return Button2Mask;
        case Button3: return Button3Mask;
        default: return 0;
    }
}

class X11Window : public Window {
public:
    X11Window(Display* display, ::Window window, GC gc, XImage* image, Frame& frame)
        : display_(display), window_(window), gc_(gc), image_(image), frame_(frame) {}

    ~X11Window() override {
        ErrorTrap trap(display_);
        image_->data = nullptr;  // the frame's pixels
        XDestroyImage(image_);
        if (!ErrorTrap::connectionLost(display_)) {
            XFreeGC(display_, gc_);
            if (!lost_) XDestroyWindow(display_, window_);
        }
        trap.closeDisplay();
    }

    void handleEvents() override {
        if (ErrorTrap::connectionLost(display_)) return;
        ErrorTrap trap(display_);
        // Read to the end also once the window is gone: a host's loop that
        // waits on the connection would find it readable for ever.
        while (!ErrorTrap::connectionLost(display_) && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (!lost_) handle(event);
        }
        if (!trap.sync()) lost_ = true;
    }

    int eventDescriptor() const override {
        return ErrorTrap::connectionLost(display_) ? -1 : ConnectionNumber(display_);
    }
    ::Window id() const { return window_; }

    void present() override {
        const std::vector<Rect> damage = frame_.takeDamage();
        if (lost_ || damage.empty() || ErrorTrap::connectionLost(display_)) return;
        ErrorTrap trap(display_);
        for (const Rect& r : damage) put(r);
        if (!trap.sync()) lost_ = true;
    }

private:
    void put(const Rect& r) {
        const Rect area = r.intersected(frame_.size());
        if (area.empty()) return;
        XPutImage(display_, window_, gc_, image_, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    }

    void handle(const XEvent& event) {
        switch (event.type) {
            // The host destroyed its window, and with it this one.
            case DestroyNotify: lost_ = true; break;
            case Expose: {
                const XExposeEvent& e = event.xexpose;
                put({e.x, e.y, e.x + e.width, e.y + e.height});
                break;
            }
            case ButtonPress: {
                const XButtonEvent& e = event.xbutton;
                const Point where{e.x, e.y};
                // The state is the one before the press.
                if (e.button == Button4 || e.button == Button5)
                    frame_.wheel(where, e.button == Button4 ? 1.0f : -1.0f, buttonsOf(e.state));
                else
                    frame_.mouseDown(where, buttonsOf(e.state | maskOfButton(e.button)));
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& e = event.xbutton;
                if (e.button == Button1) frame_.mouseUp({e.x, e.y}, buttonsOf(e.state & ~Button1Mask));
                break;
            }
            case MotionNotify: {
                const XMotionEvent& e = event.xmotion;
                frame_.mouseMoved({e.x, e.y}, buttonsOf(e.state));
                break;
            }
            default: break;
        }
    }

    Display* display_;
    ::Window window_;
    GC gc_;
    XImage* image_;
    Frame& frame_;
    // The window is gone, or a request for it failed: nothing more is drawn.
    bool lost_ = false;
};

}  // namespace

unsigned long x11WindowId(const Window& window) {
    const auto* x11 = dynamic_cast<const X11Window*>(&window);
    return x11 ? x11->id() : 0;
}

std::unique_ptr<Window> openX11Window(void* parent, Frame& frame) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    ErrorTrap::keepAliveOnLoss(display);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // The frame's pixels are 0x00RRGGBB words.
    if (depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
        visual->blue_mask != 0x0000FF) {
        XCloseDisplay(display);
        return nullptr;
    }
    const auto parentWindow = static_cast<::Window>(reinterpret_cast<uintptr_t>(parent));
    const auto width = static_cast<unsigned>(frame.size().width());
    const auto height = static_cast<unsigned>(frame.size().height());
    // A parent id that names no window fails here, not the host.
    ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    attributes.colormap = DefaultColormap(display, screen);
    attributes.border_pixel = 0;
    const ::Window window = XCreateWindow(display, parentWindow, 0, 0, width, height, 0, depth, InputOutput, visual,
                                          CWEventMask | CWColormap | CWBorderPixel, &attributes);
    GC gc = XCreateGC(display, window, 0, nullptr);
    auto* data = const_cast<char*>(reinterpret_cast<const char*>(frame.pixels().row(0)));
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data, width, height, 32,
                                 static_cast<int>(width * 4));
    if (image) {
        // The words as this processor stores them; Xlib reorders them for a
        // server of the other order.
        const uint32_t probe = 1;
        image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
        XMapWindow(display, window);
    }
    if (!trap.sync() || !image) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
        trap.closeDisplay();
        return nullptr;
    }
    return std::make_unique<X11Window>(display, window, gc, image, frame);
}

}  // namespace corvane::gui
