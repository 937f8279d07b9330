// The knobs' and drag fields' mouse rules: the accelerated drag's figures,
// Shift during a drag, Control + click, the two knob modes and Alt, and the
// steppers' multipliers.
#include "panel/DragControls.h"
#include "tests/editor/EditorFixture.h"

namespace corvane::test {
namespace {

using gui::kAlt;
using gui::kControl;
using gui::kLButton;
using gui::kShift;

struct Motion {
    int32_t dx;
    int32_t dy;  // downwards positive, as on the screen
    int32_t buttons;
};

struct DragCase {
    const char* name;
    int32_t startButtons;
    std::vector<Motion> motions;
    float change;
};

class AcceleratedDragFigures : public EditorFixture, public ::testing::WithParamInterface<DragCase> {};

// Main In starts at 0.5; each case is one gesture, one motion event a pass.
TEST_P(AcceleratedDragFigures, ValueMovesByTheFigure) {
    const DragCase& c = GetParam();
    hostSets(kMainIn, 0.5f);
    gui::Point p = centre(kMainIn);
    frame().mouseDown(p, c.startButtons);
    for (const Motion& m : c.motions) {
        p = {p.x + m.dx, p.y + m.dy};
        frame().mouseMoved(p, m.buttons);
    }
    frame().mouseUp(p, 0);
    EXPECT_NEAR(control(kMainIn).value() - 0.5f, c.change, 1e-6f);
    EXPECT_NEAR(parameter(kMainIn) - 0.5f, c.change, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, AcceleratedDragFigures,
    ::testing::Values(
        // k = 20, 20^1.4 = 66.3 -> 66 pixels, half of it over 1000.
        DragCase{"tenUpInOneStep", kLButton, {{0, -10, kLButton}}, 0.033f},
        // The accumulator is a screen position truncated toward zero, so
        // downwards 66.3 pixels from x = 690 end at 623.
        DragCase{"tenDownInOneStep", kLButton, {{0, 10, kLButton}}, -0.0335f},
        // k = 10, 10^1.4 = 25.1 -> 25.
        DragCase{"tenRight", kLButton, {{10, 0, kLButton}}, 0.0125f},
        // 100^1.4 = 631 -> 630 at once, against 239 + 239.1 -> 478 in two halves.
        DragCase{"hundredRightAtOnce", kLButton, {{100, 0, kLButton}}, 0.315f},
        DragCase{"hundredRightInHalves", kLButton, {{50, 0, kLButton}, {50, 0, kLButton}}, 0.239f},
        DragCase{"upAndRightCancel", kLButton, {{10, 5, kLButton}}, 0.0f},
        // A slow drag, one pixel an event: up k = 2, 2.64 pixels kept as 2;
        // down -2.64 kept as -3, as the position truncates toward zero; right
        // and left one each. Up counts twice right, down three times left.
        DragCase{"tenUpOnePixelAtATime", kLButton, std::vector<Motion>(10, {0, -1, kLButton}), 0.01f},
        DragCase{"tenDownOnePixelAtATime", kLButton, std::vector<Motion>(10, {0, 1, kLButton}), -0.015f},
        DragCase{"tenRightOnePixelAtATime", kLButton, std::vector<Motion>(10, {1, 0, kLButton}), 0.005f},
        DragCase{"tenLeftOnePixelAtATime", kLButton, std::vector<Motion>(10, {-1, 0, kLButton}), -0.005f},
        // A drag that starts with Shift spans 4000 pixels.
        DragCase{"startedWithShift", kLButton | kShift, {{0, -10, kLButton | kShift}}, 0.033f / 4.0f},
        // Pressing Shift keeps the value and continues at 5000 pixels.
        DragCase{"shiftPressedStandingStill", kLButton, {{10, 0, kLButton}, {0, 0, kLButton | kShift}}, 0.0125f},
        DragCase{"shiftPressedThenMoving",
                 kLButton,
                 {{10, 0, kLButton}, {0, 0, kLButton | kShift}, {10, 0, kLButton | kShift}},
                 0.0125f + 0.0025f},
        DragCase{"clampedAtTheTop", kLButton, {{0, -200, kLButton}}, 0.5f}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorFixture, DragIsOneGestureTheHostHearsOf) {
    hostSets(kMainIn, 0.5f);
    const gui::Point p = centre(kMainIn);
    frame().mouseDown(p, kLButton);
    frame().mouseMoved({p.x, p.y - 10}, kLButton);
    frame().mouseUp({p.x, p.y - 10}, 0);
    const std::vector<HostCall> expected{{vst::audioMasterAutomate, kMainIn, 0.5f},
                                         {vst::audioMasterBeginEdit, kMainIn, 0.0f},
                                         {vst::audioMasterAutomate, kMainIn, 0.533f},
                                         {vst::audioMasterEndEdit, kMainIn, 0.0f}};
    EXPECT_EQ(hostCalls(), expected);
}

TEST_F(EditorFixture, ControlClickRestoresAKnobsDefaultAndDragsAField) {
    struct Case {
        int32_t tag;
        float start;
        float restored;
    };
    for (const Case& c : {Case{kDlyRFbPan, 0.3f, 1.0f}, Case{kDlyLFbPan, 0.7f, 0.0f},
                          Case{kModEnvSpeed, 0.5f, 11.0f / 111.0f}, Case{kFltCutoff, 0.2f, 1.0f}}) {
        hostSets(c.tag, c.start);
        hostCalls().clear();
        click(c.tag, kLButton | kControl);
        EXPECT_EQ(automated(c.tag), std::vector<float>{c.restored}) << c.tag;
    }

    hostSets(kDlyLMode, 0.0f);
    hostSets(kDlyLTime, 0.25f);
    const gui::Point p = centre(kDlyLTime);
    frame().mouseDown(p, kLButton | kControl);
    frame().mouseMoved({p.x, p.y - 10}, kLButton | kControl);
    frame().mouseUp({p.x, p.y - 10}, 0);
    EXPECT_NEAR(control(kDlyLTime).value(), 0.5f + 0.033f, 1e-6f);
    EXPECT_NEAR(parameter(kDlyLTime), 0.533f * 0.533f, 1e-3f);
}

TEST_F(EditorFixture, KnobModesAndAlt) {
    const gui::Rect r = control(kMainOut).rect();
    const gui::Point top{(r.left + r.right) / 2, r.top};
    const gui::Point lowerRight{r.right, r.bottom + 5};
    const gui::Point lowerLeft{r.left + 2, r.bottom - 1};

    struct Case {
        int32_t mode;
        int32_t buttons;
        bool circular;
    };
    for (const Case& c : {Case{gui::kCircularKnobs, kLButton, true}, Case{gui::kCircularKnobs, kLButton | kAlt, false},
                          Case{gui::kLinearKnobs, kLButton, false}, Case{gui::kLinearKnobs, kLButton | kAlt, true}}) {
        editor().setKnobMode(c.mode);
        hostSets(kMainOut, 0.5f);
        frame().mouseDown(top, c.buttons);
        frame().mouseMoved({top.x + 15, top.y + 5}, c.buttons);
        frame().mouseMoved(lowerRight, c.buttons);
        if (c.circular) {
            // Round the knob to the end of its travel, then on past it
            // towards the start: it stays at the end.
            EXPECT_FLOAT_EQ(control(kMainOut).value(), 1.0f) << c.mode << " " << c.buttons;
            frame().mouseMoved({(r.left + r.right) / 2, r.bottom + 10}, c.buttons);
            frame().mouseMoved(lowerLeft, c.buttons);
            EXPECT_FLOAT_EQ(control(kMainOut).value(), 1.0f) << c.mode << " " << c.buttons;
        } else {
            // 15 right and 5 down: k = 5, 9.5 pixels, 9 kept; then 4 right
            // and 36 down: k = -68, -367.7 pixels, from 793 to 425.
            const float expected = 0.5f + 0.5f * static_cast<float>(425 - top.x) / 1000.0f;
            EXPECT_NEAR(control(kMainOut).value(), expected, 1e-6f) << c.mode << " " << c.buttons;
        }
        frame().mouseUp(lowerLeft, 0);
    }
}

TEST_F(EditorFixture, StepperMultiplierFollowsTheModifiers) {
    hostSets(kDlyLMode, 0.0f);
    struct Case {
        int32_t buttons;
        float multiplier;
    };
    for (const Case& c : {Case{kLButton, 1.0f}, Case{kLButton | kShift, 10.0f}, Case{kLButton | kControl, 100.0f},
                          Case{kLButton | kShift | kControl, 100.0f}}) {
        click(kTagLeftDelayRightStep, c.buttons);
        EXPECT_EQ(static_cast<StepButton&>(control(kTagLeftDelayRightStep)).stepMultiplier(), c.multiplier);
    }
    // No gesture: the stepper's tag is no parameter.
    for (const HostCall& call : hostCalls()) EXPECT_EQ(call.opcode, vst::audioMasterAutomate);
}

}  // namespace
}  // namespace corvane::test
