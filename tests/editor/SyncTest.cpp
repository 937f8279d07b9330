// Between controls and parameters: the link of the two delay lines, the
// mode locks, the steppers, the wave buttons, the channel labels, and what
// survives closing the editor.
#include <thread>

#include "tests/editor/EditorFixture.h"

namespace corvane::test {
namespace {

using gui::kControl;
using gui::kLButton;
using gui::kShift;

class EditorSync : public EditorFixture {
protected:
    void link(bool on) {
        hostSets(kDlyLink, on ? 1.0f : 0.0f);
        ASSERT_EQ(editor().linkActive(), on);
        hostCalls().clear();
    }
};

TEST_F(EditorSync, LinkedPanMirrorsAndFeedbackCopies) {
    link(true);
    click(kDlyLFbPan, kLButton | kControl);  // default 0
    frame().wheel(centre(kDlyLFbPan), 2.0f, 0);
    idle();
    EXPECT_NEAR(parameter(kDlyLFbPan), 0.2f, 1e-6f);
    EXPECT_NEAR(parameter(kDlyRFbPan), 0.8f, 1e-6f);
    EXPECT_NEAR(control(kDlyRFbPan).value(), 0.8f, 1e-6f);
    EXPECT_EQ(automated(kDlyRFbPan).back(), 1.0f - automated(kDlyLFbPan).back());

    link(false);
    click(kDlyRFb, kLButton | kControl);
    hostSets(kDlyLFb, 0.4f);
    frame().wheel(centre(kDlyRFb), 1.0f, 0);
    idle();
    EXPECT_NEAR(parameter(kDlyRFb), 0.1f, 1e-6f);
    EXPECT_NEAR(parameter(kDlyLFb), 0.4f, 1e-6f);
}

TEST_F(EditorSync, LinkingFromTheRightCopiesTheNineRightSettings) {
    link(false);
    click(kTagRightDelayLabel);
    struct Setting {
        int32_t right;
        int32_t left;
        float value;
        float leftGets;
    };
    const Setting settings[] = {
        {kDlyRFb, kDlyLFb, 0.7f, 0.7f},       {kDlyRFbPan, kDlyLFbPan, 0.25f, 0.75f}, {kDlyRFbInv, kDlyLFbInv, 1, 1},
        {kDlyRDlyInv, kDlyLDlyInv, 1, 1},     {kDlyRMode, kDlyLMode, 0, 0},           {kDlyRRange, kDlyLRange, 0, 0},
        {kDlyRNum, kDlyLNum, 0.5f, 0.5f},     {kDlyRDen, kDlyLDen, 3 / 13.0f, 3 / 13.0f},
        {kDlyRTime, kDlyLTime, 0.25f, 0.25f},
    };
    for (const Setting& s : settings) effect.setParameter(s.right, s.value);
    idle();
    hostCalls().clear();

    click(kDlyLink);  // lit -> the host is not told, the copy follows at idle
    EXPECT_TRUE(editor().linkActive());
    EXPECT_TRUE(automated(kDlyLink).empty());
    for (const Setting& s : settings) {
        EXPECT_NEAR(parameter(s.left), s.leftGets, 1e-6f) << s.left;
        ASSERT_EQ(automated(s.left).size(), 1u) << s.left;
    }
    idle();
    EXPECT_NEAR(control(kDlyLFbPan).value(), 0.75f, 1e-6f);
    EXPECT_NEAR(control(kDlyLTime).value(), 0.5f, 1e-6f);
    // Both labels light while linked.
    EXPECT_EQ(control(kTagLeftDelayLabel).value(), 1.0f);
    EXPECT_EQ(control(kTagRightDelayLabel).value(), 1.0f);
}

TEST_F(EditorSync, ProgramChangeWhileLinkedCopiesTheSelectedLine) {
    link(true);
    click(kTagLeftDelayLabel);
    hostCalls().clear();
    effect.setProgram(1);
    idle();
    ASSERT_EQ(parameter(kDlyLink), 1.0f);
    for (int32_t right : {kDlyRFb, kDlyRFbPan, kDlyRFbInv, kDlyRDlyInv, kDlyRMode, kDlyRRange, kDlyRNum, kDlyRDen,
                          kDlyRTime})
        EXPECT_EQ(automated(right).size(), 1u) << right;
    EXPECT_EQ(parameter(kDlyRFb), parameter(kDlyLFb));
    EXPECT_FLOAT_EQ(parameter(kDlyRFbPan), 1.0f - parameter(kDlyLFbPan));
    EXPECT_EQ(parameter(kDlyRTime), parameter(kDlyLTime));
}

TEST_F(EditorSync, NoteModeLocksTimeRangeAndLfoRate) {
    link(false);
    hostSets(kDlyLMode, 1.0f);
    const float time = parameter(kDlyLTime);
    const float range = parameter(kDlyLRange);
    const gui::Point p = centre(kDlyLTime);
    frame().mouseDown(p, kLButton);
    frame().mouseMoved({p.x, p.y - 20}, kLButton);
    frame().mouseUp({p.x, p.y - 20}, 0);
    EXPECT_EQ(parameter(kDlyLTime), time);
    EXPECT_FLOAT_EQ(control(kDlyLTime).value(), std::sqrt(time));
    click(kDlyLRange);
    frame().mouseDown({control(kDlyLRange).rect().left, p.y}, kLButton);
    frame().mouseUp({control(kDlyLRange).rect().left, p.y}, 0);
    EXPECT_EQ(parameter(kDlyLRange), range);
    EXPECT_EQ(control(kDlyLRange).value(), range);

    hostSets(kModLfoMode, 0.0f);
    hostSets(kModLfoRate, 0.3f);
    frame().wheel(centre(kModLfoRate), 1.0f, 0);
    EXPECT_NEAR(parameter(kModLfoRate), 0.4f, 1e-6f);
    EXPECT_EQ(editor().displayIndex(), kModLfoRate);
    hostSets(kModLfoMode, 1.0f);
    const float rate = parameter(kModLfoRate);
    frame().wheel(centre(kModLfoRate), 1.0f, 0);
    EXPECT_EQ(parameter(kModLfoRate), rate);
    EXPECT_EQ(control(kModLfoRate).value(), rate);
    EXPECT_EQ(editor().displayIndex(), kModLfoNum);
}

struct StepCase {
    const char* name;
    float mode;
    int32_t stepper;
    int32_t buttons;
    int32_t index;
    float start;
    float expected;
};

class Steppers : public EditorSync, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Steppers, StepWrapAndClamp) {
    const StepCase& c = GetParam();
    link(false);
    hostSets(kDlyRMode, c.mode);
    hostSets(c.index, c.start);
    click(c.stepper, c.buttons);
    EXPECT_NEAR(parameter(c.index), c.expected, 1e-6f);
    EXPECT_EQ(editor().displayIndex(), kTagRightDelayLabel);
    EXPECT_EQ(editor().channelSelection(), kTagRightDelayLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Steppers,
    ::testing::Values(
        StepCase{"timeUp", 0, kTagRightDelayRightStep, kLButton, kDlyRTime, 0.5f, 0.501f},
        StepCase{"timeUpTimesTen", 0, kTagRightDelayRightStep, kLButton | kShift, kDlyRTime, 0.5f, 0.51f},
        StepCase{"timeUpClampedAtOne", 0, kTagRightDelayRightStep, kLButton | kControl, kDlyRTime, 0.95f, 1.0f},
        StepCase{"timeDownClampedAtZero", 0, kTagRightDelayLeftStep, kLButton | kControl, kDlyRTime, 0.05f, 0.0f},
        StepCase{"denominatorUp", 1, kTagRightDelayRightStep, kLButton, kDlyRDen, 0.0f, 1.0f / 13.0f},
        StepCase{"denominatorBackWraps", 1, kTagRightDelayRightStep, kLButton | kShift, kDlyRDen, 0.0f, 12.0f / 13.0f},
        StepCase{"denominatorUpWraps", 1, kTagRightDelayRightStep, kLButton, kDlyRDen, 12.0f / 13.0f, 0.0f},
        StepCase{"numeratorUpWraps", 1, kTagRightDelayLeftStep, kLButton, kDlyRNum, 1.0f, 0.0f},
        StepCase{"numeratorBackWraps", 1, kTagRightDelayLeftStep, kLButton | kControl, kDlyRNum, 0.0f, 1.0f}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorSync, LinkedStepperMovesBothLines) {
    link(true);
    hostSets(kDlyLMode, 0.0f);
    hostSets(kDlyLTime, 0.3f);
    click(kTagLeftDelayRightStep, kLButton | kShift);
    EXPECT_NEAR(parameter(kDlyLTime), 0.31f, 1e-6f);
    EXPECT_NEAR(parameter(kDlyRTime), 0.31f, 1e-6f);
}

TEST_F(EditorSync, ModulationSteppersStepTheWaveOrTheRatio) {
    hostSets(kModLfoMode, 0.0f);
    hostSets(kModLfoWave, 1.0f);
    click(kTagModulationLeftStep);
    EXPECT_EQ(parameter(kModLfoWave), 0.0f);
    EXPECT_EQ(control(kTagWaveSine).value(), 1.0f);
    click(kTagModulationRightStep);
    EXPECT_EQ(parameter(kModLfoWave), 1.0f);
    EXPECT_EQ(control(kTagWaveRandomSteps).value(), 1.0f);

    hostSets(kModLfoMode, 1.0f);
    hostSets(kModLfoDen, 0.0f);
    click(kTagModulationRightStep, kLButton | kShift);
    EXPECT_NEAR(parameter(kModLfoDen), 12.0f / 13.0f, 1e-6f);
    EXPECT_EQ(editor().displayIndex(), kModLfoDen);
}

TEST_F(EditorSync, WaveButtonsAreARadioGroupAndTheLitOneRestarts) {
    hostSets(kModLfoWave, 0.0f);
    click(kTagWaveTriangle);
    EXPECT_EQ(parameter(kModLfoWave), 0.5f);
    for (int32_t tag = kTagWaveSine; tag <= kTagWaveRandomSteps; ++tag)
        EXPECT_EQ(control(tag).value(), tag == kTagWaveTriangle ? 1.0f : 0.0f) << tag;
    hostCalls().clear();
    click(kTagWaveTriangle);
    EXPECT_EQ(automated(kModLfoInit), std::vector<float>{1.0f});
    EXPECT_EQ(control(kTagWaveTriangle).value(), 1.0f);
    EXPECT_EQ(parameter(kModLfoWave), 0.5f);
    // A wave set by the host, or by a MIDI controller, lights its button.
    hostSets(kModLfoWave, 0.75f);
    EXPECT_EQ(control(kTagWaveSaw).value(), 1.0f);
    EXPECT_EQ(control(kTagWaveTriangle).value(), 0.0f);
}

TEST_F(EditorSync, ChannelLabelsAndSelection) {
    struct Case {
        bool linked;
        int32_t clicked;
        float left;
        float right;
    };
    for (const Case& c : {Case{true, kTagRightDelayLabel, 1, 1}, Case{false, kTagRightDelayLabel, 0, 1},
                          Case{false, kTagLeftDelayLabel, 1, 0}, Case{true, kTagLeftDelayLabel, 1, 1}}) {
        link(c.linked);
        click(c.clicked);
        EXPECT_EQ(editor().channelSelection(), c.clicked);
        EXPECT_EQ(editor().displayIndex(), c.clicked);
        EXPECT_EQ(control(kTagLeftDelayLabel).value(), c.left);
        EXPECT_EQ(control(kTagRightDelayLabel).value(), c.right);
    }
    // Unlinked, the right inversion selects the right line.
    link(false);
    click(kDlyRFbInv);
    EXPECT_EQ(editor().channelSelection(), kTagRightDelayLabel);
}

TEST_F(EditorSync, ReopeningStartsFromTheEffect) {
    link(false);
    editor().close();
    EXPECT_EQ(editor().control(kMainIn), nullptr);
    idle();  // closed: nothing to do
    effect.setParameter(kMainIn, 0.8f);
    effect.setParameter(kDlyRTime, 0.36f);
    effect.setParameter(kMainBypass, 1.0f);
    editor().open(nullptr);
    EXPECT_FALSE(editor().linkActive());
    EXPECT_EQ(control(kDlyLink).value(), 0.0f);
    EXPECT_FLOAT_EQ(control(kMainIn).value(), 0.8f);
    EXPECT_FLOAT_EQ(control(kDlyRTime).value(), 0.6f);
    EXPECT_EQ(control(kTagMainLabel).value(), 0.0f);
}

// The first factory program after the current one (0) whose Dly Link is value.
int32_t factoryProgramWithLink(float value) {
    for (int32_t n = 1; n < kNumFactoryPrograms; ++n)
        if (factoryProgram(n).values[kDlyLink] == value) return n;
    return -1;
}

struct LinkAtOpenCase {
    const char* name;
    float linkBeforeClose;
    // What changes the link while the editor is closed: the host's
    // automation, or a factory program chosen by the host.
    bool byProgram;
    float linkAtOpen;
};

class LinkAtOpen : public EditorSync, public ::testing::WithParamInterface<LinkAtOpenCase> {};

TEST_P(LinkAtOpen, LampAndLinkedEditingFollowTheEffect) {
    const LinkAtOpenCase& c = GetParam();
    link(c.linkBeforeClose == 1.0f);
    editor().close();
    if (c.byProgram) {
        const int32_t program = factoryProgramWithLink(c.linkAtOpen);
        ASSERT_GE(program, 0);
        effect.setProgram(program);
    } else {
        effect.setParameter(kDlyLink, c.linkAtOpen);
    }
    ASSERT_EQ(parameter(kDlyLink), c.linkAtOpen);
    effect.setParameter(kDlyLFb, 0.4f);
    effect.setParameter(kDlyRFb, 0.4f);
    editor().open(nullptr);
    idle();
    const bool linked = c.linkAtOpen == 1.0f;
    EXPECT_EQ(editor().linkActive(), linked);
    EXPECT_EQ(control(kDlyLink).value(), c.linkAtOpen);
    // With the left line selected, the right label lights only when linked.
    EXPECT_EQ(control(kTagRightDelayLabel).value(), linked ? 1.0f : 0.0f);

    const gui::Point p = centre(kDlyLFb);
    frame().mouseDown(p, kLButton);
    frame().mouseMoved({p.x, p.y - 10}, kLButton);
    frame().mouseUp({p.x, p.y - 10}, 0);
    idle();
    EXPECT_GT(parameter(kDlyLFb), 0.4f);
    EXPECT_EQ(parameter(kDlyRFb), linked ? parameter(kDlyLFb) : 0.4f);
    EXPECT_EQ(control(kDlyRFb).value(), parameter(kDlyRFb));
    EXPECT_EQ(automated(kDlyRFb).empty(), !linked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkAtOpen,
    ::testing::Values(LinkAtOpenCase{"hostUnlinksWhileClosed", 1, false, 0},
                      LinkAtOpenCase{"hostLinksWhileClosed", 0, false, 1},
                      LinkAtOpenCase{"programWithoutLinkWhileClosed", 1, true, 0},
                      LinkAtOpenCase{"programWithLinkWhileClosed", 0, true, 1},
                      LinkAtOpenCase{"unlinkedThroughout", 0, false, 0},
                      LinkAtOpenCase{"linkedThroughout", 1, false, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorSync, RearPanelShowsUntilTheNextClickAndBlocksThePanel) {
    click(kTagRearPanel);
    EXPECT_NE(frame().modalView(), nullptr);
    EXPECT_EQ(frame().modalView()->rect(), (gui::Rect{0, 0, 875, 155}));
    const float bypass = control(kMainBypass).value();
    click(kMainBypass);  // hides the rear panel only
    EXPECT_EQ(frame().modalView(), nullptr);
    EXPECT_EQ(control(kMainBypass).value(), bypass);
    click(kMainBypass);
    EXPECT_NE(control(kMainBypass).value(), bypass);
    EXPECT_EQ(control(kTagMainLabel).value(), 1.0f - control(kMainBypass).value());
}

TEST_F(EditorSync, ChangesFromAnotherThreadArriveAtIdle) {
    std::thread automation([&] { effect.setParameter(kRvbAmt, 0.6f); });
    automation.join();
    EXPECT_NE(control(kRvbAmt).value(), 0.6f);
    idle();
    EXPECT_FLOAT_EQ(control(kRvbAmt).value(), 0.6f);
}

}  // namespace
}  // namespace corvane::test
