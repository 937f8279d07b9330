// corvane-editor-check PLUGIN [SCREENSHOT.ppm]: opens the plug-in's editor
// in a window of its own on the X display, as a host does, and works it
// with the XTest extension as a user would: a knob dragged, a button and a
// wave symbol clicked. Checks the parameters and the automation the host
// receives, that closing leaves no window behind, and writes a picture of
// the panel. Exits 0 when every check holds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "host/PluginHost.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

class Session {
public:
    Session(Display* display, vst::HostedEffect& effect, Window window)
        : display_(display), effect_(effect), window_(window) {}

    // Idle calls every 10 ms until done holds or two seconds pass.
    bool idleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            XSync(display_, False);
            effect_.dispatch(vst::effEditIdle);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void idleFor(int ms) {
        for (int t = 0; t < ms; t += 10) {
            XSync(display_, False);
            effect_.dispatch(vst::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Pointer to a point of the editor, in the window's coordinates.
    void moveTo(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        idleFor(30);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        idleFor(30);
    }
    void click(int x, int y) {
        moveTo(x, y);
        button(true);
        button(false);
    }

private:
    Display* display_;
    vst::HostedEffect& effect_;
    Window window_;
};

bool writePicture(Display* display, Window window, int width, int height, const char* path) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    std::FILE* file = std::fopen(path, "wb");
    bool ok = file != nullptr;
    if (ok) {
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        for (int y = 0; y < height && ok; ++y)
            for (int x = 0; x < width && ok; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                ok = std::fwrite(rgb, 1, 3, file) == 3;
            }
        ok = std::fclose(file) == 0 && ok;
    }
    XDestroyImage(image);
    if (!ok) std::remove(path);
    return ok;
}

bool hasAutomation(const vst::HostedEffect& effect, int32_t index, float value) {
    for (const auto& call : effect.automation())
        if (call.index == index && std::fabs(call.value - value) < 1e-6f) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: corvane-editor-check PLUGIN [SCREENSHOT.ppm]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "corvane-editor-check: cannot open the X display\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "corvane-editor-check: the display has no XTest extension\n");
        return 2;
    }
    std::string reason;
    auto library = vst::PluginLibrary::load(argv[1], reason);
    auto effect = library ? vst::HostedEffect::create(*library, reason) : nullptr;
    if (!effect) {
        std::fprintf(stderr, "corvane-editor-check: %s\n", reason.c_str());
        return 2;
    }
    effect->open();
    effect->resume();

    check((effect->record().flags & vst::effFlagsHasEditor) != 0, "the effect announces an editor");
    const vst::ERect* rect = nullptr;
    effect->dispatch(vst::effEditGetRect, 0, 0, &rect);
    check(rect && rect->right == 875 && rect->bottom == 155, "the editor is 875 x 155");
    const int width = rect ? rect->right - rect->left : 875;
    const int height = rect ? rect->bottom - rect->top : 155;

    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent e;;) {
        XNextEvent(display, &e);
        if (e.type == MapNotify) break;
    }
    check(effect->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 1, "effEditOpen");
    Session session(display, *effect, window);
    session.idleFor(100);

    // Main In: 10 pixels up in one motion from its start value 0.5.
    effect->clearAutomation();
    session.moveTo(690, 47);
    session.button(true);
    session.moveTo(690, 37);
    session.button(false);
    session.idleUntil([&] { return std::fabs(effect->getParameter(0) - 0.533f) < 1e-6f; });
    check(std::fabs(effect->getParameter(0) - 0.533f) < 1e-6f, "a drag of 10 pixels up moves Main In by 0.033");
    check(hasAutomation(*effect, 0, 0.533f), "the host hears Main In at 0.533");
    const std::vector<vst::EditCall> gesture{{vst::audioMasterBeginEdit, 0}, {vst::audioMasterEndEdit, 0}};
    check(effect->edits() == gesture, "the drag is one edit gesture");

    // Bypass lamp, then the triangle wave symbol.
    session.click(826, 55);
    session.idleUntil([&] { return effect->getParameter(43) == 1.0f; });
    check(effect->getParameter(43) == 1.0f && hasAutomation(*effect, 43, 1.0f), "a click on the bypass lamp bypasses");
    session.click(378, 108);
    session.idleUntil([&] { return effect->getParameter(9) == 0.5f; });
    check(effect->getParameter(9) == 0.5f && hasAutomation(*effect, 9, 0.5f), "the triangle symbol selects the wave");
    session.click(826, 55);
    session.idleUntil([&] { return effect->getParameter(43) == 0.0f; });

    // A parameter the host changes shows at the next idles.
    effect->setParameter(2, 0.3f);
    session.idleFor(200);
    if (argc == 3) check(writePicture(display, window, width, height, argv[2]), std::string("picture in ") + argv[2]);

    effect->dispatch(vst::effEditClose);
    XSync(display, False);
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children) XFree(children);
    check(count == 0, "effEditClose leaves no window behind");
    check(effect->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 1, "the editor opens again");
    session.idleFor(50);
    effect->dispatch(vst::effEditClose);

    effect.reset();
    library.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    std::printf("%s\n", failures ? "editor check FAILED" : "editor check passed");
    return failures ? 1 : 0;
}
