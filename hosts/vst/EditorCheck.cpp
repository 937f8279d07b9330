// corvane-editor-check PLUGIN [PICTURE.ppm]: opens the plug-in's editor in
// a window of its own, as a host does, and works it with the window
// system's input as a user would: knobs dragged, with and without Shift,
// a default restored with Control + click, a button and a wave symbol
// clicked. Checks the parameters, automation and edit gestures the
// host receives and that closing leaves no window behind; writes a picture
// of the panel as it opens. Exits 0 when every check holds.
#include <cmath>
#include <cstdio>
#include <string>

#include "hosts/desk/Desk.h"
#include "hosts/desk/Picture.h"
#include "hosts/vst/PluginHost.h"

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

bool hasAutomation(const corvane::vst::HostedEffect& effect, int32_t index, float value) {
    for (const auto& call : effect.automation())
        if (call.index == index && std::fabs(call.value - value) < 1e-6f) return true;
    return false;
}

// Idle calls until the parameter holds the value, for up to two seconds.
bool waitFor(corvane::desk::Desk& desk, corvane::vst::HostedEffect& effect, int32_t index, float value) {
    for (int i = 0; i < 100 && std::fabs(effect.getParameter(index) - value) > 1e-6f; ++i) desk.idleFor(20);
    return std::fabs(effect.getParameter(index) - value) <= 1e-6f;
}

void click(corvane::desk::Desk& desk, int32_t x, int32_t y) {
    desk.moveTo(x, y);
    desk.leftButton(true);
    desk.leftButton(false);
}

void dragUp(corvane::desk::Desk& desk, int32_t x, int32_t y, int32_t pixels) {
    desk.moveTo(x, y);
    desk.leftButton(true);
    desk.moveTo(x, y - pixels);
    desk.leftButton(false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: corvane-editor-check PLUGIN [PICTURE.ppm]\n");
        return 2;
    }
    std::string reason;
    auto library = corvane::vst::PluginLibrary::load(argv[1], reason);
    auto effect = library ? corvane::vst::HostedEffect::create(*library, reason) : nullptr;
    if (!effect) {
        std::fprintf(stderr, "corvane-editor-check: %s\n", reason.c_str());
        return 2;
    }
    effect->open();
    effect->resume();
    check((effect->record().flags & corvane::vst::effFlagsHasEditor) != 0, "the effect announces an editor");
    const corvane::vst::ERect* rect = nullptr;
    effect->dispatch(corvane::vst::effEditGetRect, 0, 0, &rect);
    check(rect && rect->top == 0 && rect->left == 0 && rect->right == 875 && rect->bottom == 155,
          "the editor is 875 x 155");
    const int32_t width = rect ? rect->right - rect->left : 875;
    const int32_t height = rect ? rect->bottom - rect->top : 155;

    auto desk = corvane::desk::openDesk(width, height, [&] { effect->dispatch(corvane::vst::effEditIdle); }, reason);
    if (!desk) {
        std::fprintf(stderr, "corvane-editor-check: %s\n", reason.c_str());
        return 2;
    }
    check(effect->dispatch(corvane::vst::effEditOpen, 0, 0, desk->window()) == 1, "effEditOpen");
    desk->idleFor(300);
    if (argc == 3)
        check(corvane::desk::writePicture(desk->picture(), width, height, argv[2]), std::string("picture in ") + argv[2]);

    // Main In: 10 pixels up in one motion from its start value 0.5.
    effect->clearAutomation();
    dragUp(*desk, 690, 47, 10);
    check(waitFor(*desk, *effect, 0, 0.533f), "a drag of 10 pixels up moves Main In by 0.033");
    check(hasAutomation(*effect, 0, 0.533f), "the host hears Main In at 0.533");
    const std::vector<corvane::vst::EditCall> gesture{{corvane::vst::audioMasterBeginEdit, 0}, {corvane::vst::audioMasterEndEdit, 0}};
    check(effect->edits() == gesture, "the drag is one edit gesture");

    // Main Out with Shift held: a quarter of that; then Control + click.
    if (desk->modifier(corvane::desk::Modifier::Shift, true)) {
        dragUp(*desk, 784, 47, 10);
        desk->modifier(corvane::desk::Modifier::Shift, false);
        check(waitFor(*desk, *effect, 1, 0.50825f), "with Shift the same drag moves Main Out by 0.00825");
        desk->modifier(corvane::desk::Modifier::Control, true);
        click(*desk, 690, 47);
        desk->modifier(corvane::desk::Modifier::Control, false);
        check(waitFor(*desk, *effect, 0, 0.5f), "Control + click restores Main In's default");
    } else {
        std::printf("skipped: keys held during a drag (this window system cannot press them)\n");
    }

    click(*desk, 826, 55);
    check(waitFor(*desk, *effect, 43, 1.0f) && hasAutomation(*effect, 43, 1.0f), "a click on the bypass lamp bypasses");
    click(*desk, 378, 108);
    check(waitFor(*desk, *effect, 9, 0.5f) && hasAutomation(*effect, 9, 0.5f), "the triangle symbol selects the wave");

    effect->dispatch(corvane::vst::effEditClose);
    check(desk->childWindows() == 0, "effEditClose leaves no window behind");
    check(effect->dispatch(corvane::vst::effEditOpen, 0, 0, desk->window()) == 1, "the editor opens again");
    desk->idleFor(50);
    effect->dispatch(corvane::vst::effEditClose);

    desk.reset();
    effect.reset();
    library.reset();
    std::printf("%s\n", failures ? "editor check FAILED" : "editor check passed");
    return failures ? 1 : 0;
}
