// The bundle's view against a real X server (run under xvfb-run), in a host
// of the test's own: a frame whose run loop the test turns by hand, calling
// the view's timer and, when its display connection has something to read,
// its event handler. A drag through XTest reaches the host as an edit
// gesture, a host change moves the panel, and the picture read back from
// the window is the VST 2 editor's, byte for byte.
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/vst/PluginHost.h"
#include "panel/PanelLayout.h"
#include "params/Parameters.h"
#include "tests/support/PrivateXServer.h"
#include "tests/vst3/LoadedVst3.h"
#include "vst3/kit/Vst3View.h"

// After the test framework: Xlib's macros would rename parts of it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef None
#undef Bool

namespace corvane::test {
namespace {

int hostErrors = 0;
int countHostError(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}

const ControlRect& rectOf(int32_t tag) { return panelControl(tag).rect; }

class View : public LoadedVst3 {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadedVst3::SetUp());
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run under xvfb-run";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTest";
        hostErrors = 0;
        xlibHandler = XSetErrorHandler(&countHostError);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
        view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(&frame), kResultOk);
    }
    void TearDown() override {
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        for (Window w : windows) XDestroyWindow(display, w);
        if (display) {
            XSync(display, False);
            EXPECT_EQ(hostErrors, 0) << "an error of the view reached the host's handler";
            XSetErrorHandler(xlibHandler);
            XCloseDisplay(display);
        }
        LoadedVst3::TearDown();
        EXPECT_EQ(frame.references, 1u);
    }

    // A top-level window of the panel's size at y, mapped.
    Window openParent(int32_t y = 0) {
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, y, kPanelWidth, kPanelHeight, 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, window);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify && e.xmap.window == window) break;
        }
        windows.push_back(window);
        return window;
    }
    static void* idOf(Window window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }
    tresult attach(Window parent) { return view->attached(idOf(parent), kPlatformTypeX11EmbedWindowID); }

    void turn(int32_t times) {
        for (int32_t i = 0; i < times; ++i) {
            XSync(display, False);
            frame.turn();
        }
    }
    // The window's pixels as 0x00RRGGBB words, row by row.
    std::vector<uint32_t> picture(Window window) {
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, kPanelWidth, kPanelHeight, AllPlanes, ZPixmap);
        std::vector<uint32_t> words;
        if (!image) return words;
        for (int32_t y = 0; y < kPanelHeight; ++y)
            for (int32_t x = 0; x < kPanelWidth; ++x)
                words.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return words;
    }
    // Moves the pointer to (x, y) of window.
    void pointTo(Window window, int32_t x, int32_t y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
        turn(2);
    }
    // A drag of the knob of tag upwards by `pixels`.
    void dragUp(Window window, int32_t tag, int32_t pixels) {
        const ControlRect& r = rectOf(tag);
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        pointTo(window, x, y);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        turn(2);
        for (int32_t step = 1; step <= pixels; step += 3) pointTo(window, x, y - step);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        turn(3);
    }

    Display* display = nullptr;
    XErrorHandler xlibHandler = nullptr;
    RecordingHandler handler;
    HostFrame frame;
    IPlugView* view = nullptr;
    std::vector<Window> windows;
};

using Call = RecordingHandler::Call;

TEST_F(View, ShowsThePanelOnTheHostsTimerAndItsEvents) {
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, kPanelWidth);
    EXPECT_EQ(size.bottom - size.top, kPanelHeight);
    EXPECT_EQ(view->canResize(), kResultFalse);

    const Window parent = openParent();
    ASSERT_EQ(attach(parent), kResultOk);
    ASSERT_NE(frame.timer, nullptr);
    EXPECT_GT(frame.interval, 0u);
    EXPECT_GE(frame.descriptor, 0) << "the display connection is not watched";
    turn(5);
    EXPECT_EQ(frame.ticks, 5);
    EXPECT_EQ(view->onSize(&size), kResultOk);
    ViewRect other{0, 0, kPanelWidth + 10, kPanelHeight};
    EXPECT_EQ(view->onSize(&other), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&other), kResultOk);
    EXPECT_EQ(other.right, kPanelWidth);

    // Something of the panel is drawn: not one colour all over.
    const std::vector<uint32_t> shown = picture(parent);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPanelWidth * kPanelHeight));
    EXPECT_NE(std::count(shown.begin(), shown.end(), shown[0]), static_cast<std::ptrdiff_t>(shown.size()));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(frame.timer, nullptr) << "the timer outlives the view's window";
    EXPECT_EQ(frame.events, nullptr);
    EXPECT_EQ(frame.references, 1u) << "the run loop is still held";
}

TEST_F(View, DragReachesTheHostAsOneGesture) {
    const Window parent = openParent();
    ASSERT_EQ(attach(parent), kResultOk);
    turn(5);
    const double before = controller->getParamNormalized(kMainMix);
    dragUp(parent, kMainMix, 30);
    // The press first tells which knob was touched, with its value as it
    // is: a gesture of its own, then the drag's.
    ASSERT_GE(handler.calls.size(), 6u);
    const std::vector<Call> touch(handler.calls.begin(), handler.calls.begin() + 3);
    EXPECT_EQ(touch, (std::vector<Call>{{Call::Begin, kMainMix, 0.0}, {Call::Perform, kMainMix, before},
                                        {Call::End, kMainMix, 0.0}}));
    EXPECT_EQ(handler.calls[3], (Call{Call::Begin, kMainMix, 0.0}));
    EXPECT_EQ(handler.calls.back(), (Call{Call::End, kMainMix, 0.0}));
    for (size_t i = 4; i + 1 < handler.calls.size(); ++i) {
        EXPECT_EQ(handler.calls[i].kind, Call::Perform);
        EXPECT_EQ(handler.calls[i].id, static_cast<ParamID>(kMainMix));
    }
    const double after = handler.calls[handler.calls.size() - 2].value;
    EXPECT_GT(after, before) << "dragging up raises the value";
    EXPECT_EQ(controller->getParamNormalized(kMainMix), after);
}

TEST_F(View, HostChangeMovesThePanelWhileNothingIsProcessed) {
    const Window parent = openParent();
    ASSERT_EQ(attach(parent), kResultOk);
    turn(5);
    const std::vector<uint32_t> before = picture(parent);
    ASSERT_EQ(controller->setParamNormalized(kMainMix, 0.9), kResultOk);
    turn(2);
    EXPECT_FALSE(picture(parent) == before) << "the panel waits for a block that does not come";
}

// The VST 2 library's editor in a window of its own, for the same picture.
class Vst2Editor {
public:
    explicit Vst2Editor(Display* display) : display_(display) {
        std::string error;
        library_ = vst::PluginLibrary::load(CORVANE_PLUGIN_PATH, error);
        EXPECT_TRUE(library_) << error;
        if (library_) effect_ = vst::HostedEffect::create(*library_, {}, error);
        EXPECT_TRUE(effect_) << error;
        if (effect_) effect_->open();
    }
    vst::HostedEffect& effect() { return *effect_; }
    bool open(Window parent) {
        return effect_->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))) ==
               1;
    }
    void idle(int32_t times) {
        for (int32_t i = 0; i < times; ++i) {
            XSync(display_, False);
            effect_->dispatch(vst::effEditIdle);
        }
    }
    ~Vst2Editor() {
        if (effect_) effect_->dispatch(vst::effEditClose);
    }

private:
    Display* display_;
    std::unique_ptr<vst::PluginLibrary> library_;
    std::unique_ptr<vst::HostedEffect> effect_;
};

struct HostChange {
    const char* name;
    int32_t index;
    float value;
};

class ViewPicture : public View, public ::testing::WithParamInterface<HostChange> {};

TEST_P(ViewPicture, IsTheVst2EditorsAfterAHostChange) {
    const HostChange& c = GetParam();
    const Window vst3Parent = openParent(0);
    const Window vst2Parent = openParent(300);
    ASSERT_EQ(attach(vst3Parent), kResultOk);
    Vst2Editor vst2(display);
    ASSERT_TRUE(vst2.open(vst2Parent));
    turn(5);
    vst2.idle(5);
    const std::vector<uint32_t> at0 = picture(vst3Parent);
    ASSERT_FALSE(at0.empty());
    EXPECT_TRUE(at0 == picture(vst2Parent)) << "the panels differ as they open";

    // The host tells the controller and hands the change to the processor.
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_EQ(controller->setParamNormalized(c.index, c.value), kResultOk);
    Block block(64);
    block.changes.add(static_cast<ParamID>(c.index), 0, c.value);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    vst2.effect().setParameter(c.index, c.value);
    turn(5);
    vst2.idle(5);
    const std::vector<uint32_t> moved = picture(vst3Parent);
    EXPECT_FALSE(moved == at0) << "the host's change did not move the panel";
    EXPECT_TRUE(moved == picture(vst2Parent)) << "the panels differ after the host's change";
}

const HostChange kHostChanges[] = {
    {"mixKnob", kMainMix, 0.8f},
    {"leftTimeKnob", kDlyLTime, 0.3f},
    {"bypassLamp", kMainBypass, 1.0f},
    {"filterTypeSwitchOffItsSteps", kFltType, 0.6f},
    {"lfoWave", kModLfoWave, 0.75f},
};

std::string changeName(const ::testing::TestParamInfo<HostChange>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(HostChanges, ViewPicture, ::testing::ValuesIn(kHostChanges), changeName);

enum class Fault { TypeUnsupported, TypeNull, ParentNull, ParentNamesNoWindow, NoFrame, FrameWithoutRunLoop,
                   RunLoopRefusesTimers };

struct AttachFault {
    const char* name;
    Fault fault;
};

class BadAttach : public View, public ::testing::WithParamInterface<AttachFault> {};

TEST_P(BadAttach, IsRefusedAndLeavesTheViewUsable) {
    const Window parent = openParent();
    void* id = idOf(parent);
    FIDString type = kPlatformTypeX11EmbedWindowID;
    switch (GetParam().fault) {
        case Fault::TypeUnsupported: type = kPlatformTypeHWND; break;
        case Fault::TypeNull: type = nullptr; break;
        case Fault::ParentNull: id = nullptr; break;
        case Fault::ParentNamesNoWindow: id = reinterpret_cast<void*>(uintptr_t{0x1234}); break;
        case Fault::NoFrame: view->setFrame(nullptr); break;
        case Fault::FrameWithoutRunLoop: frame.hasRunLoop = false; break;
        case Fault::RunLoopRefusesTimers: frame.acceptsTimers = false; break;
    }
    EXPECT_EQ(view->attached(id, type), kResultFalse);
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_EQ(frame.events, nullptr);
    EXPECT_EQ(frame.references, 1u);
    EXPECT_EQ(view->removed(), kResultFalse) << "nothing was attached";

    // A good attach after it works.
    view->setFrame(&frame);
    frame.hasRunLoop = frame.acceptsTimers = true;
    ASSERT_EQ(attach(parent), kResultOk);
    dragUp(parent, kMainOut, 15);
    EXPECT_FALSE(handler.calls.empty()) << "the view no longer works";
}

const AttachFault kAttachFaults[] = {
    {"typeOfWindows", Fault::TypeUnsupported},
    {"typeNull", Fault::TypeNull},
    {"parentNull", Fault::ParentNull},
    {"parentNamesNoWindow", Fault::ParentNamesNoWindow},
    {"noFrame", Fault::NoFrame},
    {"frameWithoutRunLoop", Fault::FrameWithoutRunLoop},
    {"runLoopRefusesTimers", Fault::RunLoopRefusesTimers},
};

std::string faultName(const ::testing::TestParamInfo<AttachFault>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, BadAttach, ::testing::ValuesIn(kAttachFaults), faultName);

TEST_F(View, ParentDestroyedWhileShownEndsNothing) {
    const Window parent = openParent();
    ASSERT_EQ(attach(parent), kResultOk);
    turn(3);
    XDestroyWindow(display, parent);
    windows.clear();
    // A host change to redraw into the window that is gone.
    ASSERT_EQ(controller->setParamNormalized(kMainMix, 0.9), kResultOk);
    turn(5);
    pollfd p{frame.descriptor, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the connection stays readable: the host's loop would spin";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(frame.timer, nullptr);
}

// The host's connection to the server that goes away, never closed (that
// would reach its I/O handler) and kept where the leak check sees it.
Display* volatile hostOfLostServer = nullptr;

// The view's server goes away: the view stops watching its connection,
// which would stay readable for ever, and keeps its timer until removed.
TEST_F(View, ServerGoneStopsWatchingTheConnection) {
    const std::string shared = getenv("DISPLAY");
    PrivateServer server;
    ASSERT_FALSE(server.name().empty()) << "no server of the test's own";
    setenv("DISPLAY", server.name().c_str(), 1);
    Display* host = hostOfLostServer = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    const Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, kPanelWidth, kPanelHeight, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    const tresult attached = attach(parent);
    setenv("DISPLAY", shared.c_str(), 1);
    ASSERT_EQ(attached, kResultOk);
    frame.turn();
    ASSERT_NE(frame.events, nullptr);
    server.stop();
    ASSERT_EQ(controller->setParamNormalized(kMainMix, 0.9), kResultOk);
    for (int32_t i = 0; i < 3; ++i) frame.turn();
    EXPECT_EQ(frame.events, nullptr) << "the view still watches a connection that is gone";
    EXPECT_NE(frame.timer, nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(frame.timer, nullptr);
}

TEST_F(View, RemovedWithoutAttachedAndAttachedTwiceAreRefused) {
    EXPECT_EQ(view->removed(), kResultFalse);
    const Window parent = openParent();
    ASSERT_EQ(attach(parent), kResultOk);
    ITimerHandler* const timer = frame.timer;
    EXPECT_EQ(attach(openParent(300)), kResultFalse);
    EXPECT_EQ(frame.timer, timer) << "the second attach changed the first's timer";

    // One view shows the panel at a time.
    IPlugView* second = controller->createView("editor");
    ASSERT_NE(second, nullptr);
    HostFrame secondFrame;
    second->setFrame(&secondFrame);
    EXPECT_EQ(second->attached(idOf(openParent(300)), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(secondFrame.timer, nullptr);
    EXPECT_EQ(second->release(), 0u);

    dragUp(parent, kMainOut, 15);
    EXPECT_FALSE(handler.calls.empty()) << "the first view no longer works";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->removed(), kResultFalse);
}

}  // namespace
}  // namespace corvane::test
