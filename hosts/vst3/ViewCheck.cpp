// corvane-vst3-view-check BUNDLE [PICTURE.ppm]: opens the bundle's view in
// a window of its own, as a host does (on Linux with a run loop that calls
// the view's timer and event handler from the window's idle), and works it
// with the window system's input: a knob dragged, the bypass lamp clicked.
// Checks the edit gestures the host's component handler receives, that
// removing the view leaves no window behind and that it attaches again;
// writes a picture of the panel as it opens. Exits 0 when every check holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/desk/Desk.h"
#include "hosts/desk/Picture.h"
#include "hosts/vst3/Vst3Host.h"

namespace {

using namespace corvane::vst3host;

#if defined(_WIN32)
constexpr FIDString kPlatformType = kPlatformTypeHWND;
#else
constexpr FIDString kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// The last value the host was given for id, -1 for none.
double lastPerformed(const RecordingHandler& handler, ParamID id) {
    double value = -1.0;
    for (const auto& call : handler.calls)
        if (call.kind == RecordingHandler::Call::Perform && call.id == id) value = call.value;
    return value;
}

// Every perform inside a begin and end of its parameter.
bool performsInGestures(const RecordingHandler& handler) {
    std::vector<ParamID> open;
    for (const auto& call : handler.calls) {
        switch (call.kind) {
            case RecordingHandler::Call::Begin: open.push_back(call.id); break;
            case RecordingHandler::Call::End:
                if (open.empty() || open.back() != call.id) return false;
                open.pop_back();
                break;
            case RecordingHandler::Call::Perform:
                if (std::find(open.begin(), open.end(), call.id) == open.end()) return false;
                break;
            case RecordingHandler::Call::Restart: break;
        }
    }
    return open.empty();
}

int fail(const std::string& why) {
    std::fprintf(stderr, "corvane-vst3-view-check: %s\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: corvane-vst3-view-check BUNDLE [PICTURE.ppm]\n");
        return 2;
    }
    std::string reason;
    auto module = Module::load(argv[1], reason);
    if (!module) return fail(reason);
    PClassInfo info;
    void* object = nullptr;
    if (module->factory()->getClassInfo(0, &info) != kResultOk ||
        module->factory()->createInstance(reinterpret_cast<const char*>(info.cid), IComponent::iid.data(),
                                          &object) != kResultOk)
        return fail("the factory makes no component");
    auto* component = static_cast<IComponent*>(object);
    auto* controller = queryAs<IEditController>(component);
    if (component->initialize(nullptr) != kResultOk || !controller) return fail("the component is no controller");
    RecordingHandler handler;
    HostFrame frame;
    controller->setComponentHandler(&handler);

    IPlugView* view = controller->createView("editor");
    check(view != nullptr, "the controller makes a view");
    if (!view) return 1;
    check(view->isPlatformTypeSupported(kPlatformType) == kResultTrue,
          std::string("the view takes a parent of type ") + kPlatformType);
    ViewRect size{};
    check(view->getSize(&size) == kResultOk && size.right - size.left == 875 && size.bottom - size.top == 155,
          "the view is 875 x 155");
    view->setFrame(&frame);

    auto desk = corvane::desk::openDesk(875, 155, [&] { frame.turn(); }, reason);
    if (!desk) return fail(reason);
    check(view->attached(desk->window(), kPlatformType) == kResultOk, "attached");
    desk->idleFor(300);
    if (argc == 3)
        check(corvane::desk::writePicture(desk->picture(), 875, 155, argv[2]), std::string("picture in ") + argv[2]);

    // Main In: 10 pixels up in one motion from its start value 0.5.
    desk->moveTo(690, 47);
    desk->leftButton(true);
    desk->moveTo(690, 37);
    desk->leftButton(false);
    desk->idleFor(50);
    check(std::fabs(lastPerformed(handler, 0) - 0.533) < 1e-6, "a drag of 10 pixels up gives the host Main In at 0.533");
    check(std::fabs(controller->getParamNormalized(0) - 0.533) < 1e-6, "the controller shows Main In at 0.533");
    desk->moveTo(826, 55);
    desk->leftButton(true);
    desk->leftButton(false);
    desk->idleFor(50);
    check(lastPerformed(handler, 43) == 1.0, "a click on the bypass lamp gives the host Bypass on");
    check(performsInGestures(handler), "every edit is inside its gesture");

    check(view->removed() == kResultOk && desk->childWindows() == 0, "removed leaves no window behind");
    check(view->attached(desk->window(), kPlatformType) == kResultOk, "the view attaches again");
    desk->idleFor(50);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    desk.reset();

    controller->setComponentHandler(nullptr);
    controller->release();
    component->terminate();
    component->release();
    module.reset();
    std::printf("%s\n", failures ? "view check FAILED" : "view check passed");
    return failures ? 1 : 0;
}
