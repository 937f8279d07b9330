// The editor's X errors against a real X server (run under xvfb-run): a
// parent id that names no window, a host that destroys its window before
// the editor's idle or close, and a server that goes away under an open
// editor. The host keeps its own error handlers and hears none of the
// editor's errors; with Xlib's default handlers, which end the process, or
// a toolkit's that do the same, the host lives on.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "params/Parameters.h"
#include "tests/support/PrivateXServer.h"
#include "tests/vst/LoadedEffect.h"

// After the test framework: Xlib's macros would rename parts of it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef None
#undef Bool

namespace corvane {
namespace {

int hostErrors = 0;
int countHostError(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}

// The handler in place now, left in place.
XErrorHandler currentHandler() {
    const XErrorHandler current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    return current;
}

enum class Fault { ParentIsNoWindow, ParentDestroyedBeforeIdle, ParentDestroyedBeforeClose };

struct XFaultCase {
    const char* name;
    Fault fault;
    unsigned long parent;  // for ParentIsNoWindow
};

class X11Host : public LoadedEffect, public ::testing::WithParamInterface<XFaultCase> {
protected:
    void SetUp() override {
        LoadedEffect::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run under xvfb-run";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTest";
        hostErrors = 0;
        xlibHandler = XSetErrorHandler(&countHostError);
        effect->resume();
    }
    void TearDown() override {
        effect.reset();
        if (display) {
            XSetErrorHandler(xlibHandler);
            XCloseDisplay(display);
        }
        LoadedEffect::TearDown();
    }

    // A top-level window of the editor's size, mapped.
    Window openParent() {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 875, 155, 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify && e.xmap.window == window) break;
        }
        return window;
    }
    void destroy(Window window) {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    intptr_t editOpen(unsigned long parent) {
        return effect->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
    }
    void idle(int32_t times) {
        for (int32_t i = 0; i < times; ++i) {
            XSync(display, False);
            effect->dispatch(vst::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void run(const XFaultCase& c) {
        switch (c.fault) {
            case Fault::ParentIsNoWindow:
                EXPECT_EQ(editOpen(c.parent), 0);
                idle(2);
                effect->dispatch(vst::effEditClose);
                break;
            case Fault::ParentDestroyedBeforeIdle: {
                const Window parent = openParent();
                ASSERT_EQ(editOpen(parent), 1);
                idle(5);
                destroy(parent);
                idle(5);
                effect->dispatch(vst::effEditClose);
                break;
            }
            case Fault::ParentDestroyedBeforeClose: {
                const Window parent = openParent();
                ASSERT_EQ(editOpen(parent), 1);
                idle(5);
                destroy(parent);
                effect->dispatch(vst::effEditClose);
                idle(2);
                break;
            }
        }
    }

    // A click through XTest on the editor opened in a fresh window; true
    // when it reaches the bypass lamp.
    bool bypassByClick() {
        const Window parent = openParent();
        if (editOpen(parent) != 1) return false;
        idle(10);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, parent, DefaultRootWindow(display), 826, 55, &x, &y, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        idle(3);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        idle(3);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        for (int i = 0; i < 200 && effect->getParameter(kMainBypass) != 1.0f; ++i) idle(1);
        effect->dispatch(vst::effEditClose);
        destroy(parent);
        return effect->getParameter(kMainBypass) == 1.0f;
    }

    Display* display = nullptr;
    XErrorHandler xlibHandler = nullptr;
};

TEST_P(X11Host, EditorErrorsStayWithTheEditor) {
    run(GetParam());
    EXPECT_EQ(hostErrors, 0) << "an error of the editor reached the host's handler";
    EXPECT_EQ(currentHandler(), &countHostError) << "the host lost its error handler";

    // The host's own errors still reach its handler.
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    destroy(gone);
    XMapWindow(display, gone);
    XSync(display, False);
    EXPECT_EQ(hostErrors, 1);

    EXPECT_TRUE(bypassByClick()) << "the editor no longer opens and works";
    EXPECT_EQ(hostErrors, 1);
}

using X11HostDeathTest = X11Host;

// Xlib's default handler ends the process on any error that reaches it.
TEST_P(X11HostDeathTest, HostWithXlibsDefaultHandlerLivesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            XSetErrorHandler(nullptr);
            run(GetParam());
            std::exit(::testing::Test::HasFailure() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

using test::PrivateServer;

int toolkitLikeIOError(Display*) { _exit(4); }

// The host's own connection to the server that goes away: the host never
// closes it, which would reach its handler; kept here, it is no leak.
Display* volatile hostOfLostServer = nullptr;

struct LossCase {
    const char* name;
    XIOErrorHandler hostIOHandler;  // null: Xlib's default
};

class ServerLoss : public LoadedEffect, public ::testing::WithParamInterface<LossCase> {};

// The server goes away while the editor is open; idle and close must come
// back, with the host's I/O handler never called for the editor's
// connection.
TEST_P(ServerLoss, HostLivesOnWhenTheEditorsServerGoesAway) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every server ends before the exit, so that none holds the test's pipe.
    const auto lossAndReopen = [this]() -> int {
        PrivateServer server;
        if (server.name().empty()) return 5;
        setenv("DISPLAY", server.name().c_str(), 1);
        Display* host = hostOfLostServer = XOpenDisplay(nullptr);
        if (!host) return 6;
        if (GetParam().hostIOHandler) XSetIOErrorHandler(GetParam().hostIOHandler);
        const Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 875, 155, 0, 0, 0);
        XMapWindow(host, parent);
        XSync(host, False);
        effect->resume();
        if (effect->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))) != 1)
            return 7;
        for (int i = 0; i < 5; ++i) effect->dispatch(vst::effEditIdle);
        server.stop();
        effect->setParameter(kMainMix, 0.25f);  // something to draw
        for (int i = 0; i < 5; ++i) effect->dispatch(vst::effEditIdle);
        effect->dispatch(vst::effEditClose);

        // The editor opens again on another server.
        PrivateServer next;
        setenv("DISPLAY", next.name().c_str(), 1);
        Display* again = XOpenDisplay(nullptr);
        if (!again) return 8;
        const Window window = XCreateSimpleWindow(again, DefaultRootWindow(again), 0, 0, 875, 155, 0, 0, 0);
        XSync(again, False);
        const intptr_t reopened =
            effect->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
        effect->dispatch(vst::effEditIdle);
        effect->dispatch(vst::effEditClose);
        XCloseDisplay(again);
        return reopened == 1 ? 0 : 9;
    };
    EXPECT_EXIT(std::exit(lossAndReopen()), ::testing::ExitedWithCode(0), "");
}

const LossCase kLosses[] = {
    {"xlibsDefaultHandler", nullptr},
    {"toolkitHandlerThatExits", &toolkitLikeIOError},
};

std::string lossName(const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Hosts, ServerLoss, ::testing::ValuesIn(kLosses), lossName);

const XFaultCase kFaults[] = {
    {"parentIdNamesNoWindow", Fault::ParentIsNoWindow, 0x1234},
    {"parentIdAllOnes", Fault::ParentIsNoWindow, 0xffffffff},
    {"parentDestroyedBeforeIdle", Fault::ParentDestroyedBeforeIdle, 0},
    {"parentDestroyedBeforeClose", Fault::ParentDestroyedBeforeClose, 0},
};

std::string faultName(const ::testing::TestParamInfo<XFaultCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, X11Host, ::testing::ValuesIn(kFaults), faultName);
INSTANTIATE_TEST_SUITE_P(Faults, X11HostDeathTest, ::testing::ValuesIn(kFaults), faultName);

}  // namespace
}  // namespace corvane
