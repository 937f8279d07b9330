// The panel's behaviour on its own, through a port that records what the
// model sets and a view that holds the controls: the link copy, the
// steppers, touch and revert, the out-of-range blinking and the meters.
#include <gtest/gtest.h>

#include "tests/panel/RecordingPort.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

class Model : public ::testing::Test {
protected:
    Model() {
        port.hostSets(kDlyLink, 0.0f);
        open();
    }
    // As a front end opens: the controls take the parameters' values.
    void open() {
        model.opened();
        for (const PanelControl& c : kPanelControls)
            if (isParam(c.tag)) view.values[c.tag] = port.getParameter(c.tag);
        model.started();
        port.take();
    }
    void hostSets(int32_t index, float value) {
        port.hostSets(index, value);
        view.values[index] = value;
        idle();
    }
    void idle(uint32_t ms = 0) {
        clock += ms;
        model.idle();
    }
    // A stepper's press and release.
    void step(int32_t tag, float multiplier = 1.0f) {
        model.controlChanged(tag, 1.0f, multiplier);
        model.controlChanged(tag, 0.0f, multiplier);
    }

    uint32_t clock = 5000;
    RecordingPort port;
    RecordingView view;
    PanelModel model{port, view, [this] { return clock; }};
};

TEST_F(Model, LinkCopiesTheSelectedChannelInTheEditorsOrderWithThePanMirrored) {
    hostSets(kDlyRFb, 0.7f);
    hostSets(kDlyRFbPan, 0.2f);
    hostSets(kDlyRTime, 0.3f);
    model.controlChanged(kTagRightDelayLabel, 1.0f);
    port.take();
    hostSets(kDlyLink, 1.0f);
    EXPECT_TRUE(model.linkActive());
    EXPECT_EQ(port.take(), "3=0.7 5=0.8 7=0 20=0 26=0 32=1 28=0 30=0 37=0.3");
    // The copy came back as changes: the left controls show it.
    idle();
    EXPECT_FLOAT_EQ(view.controlValue(kDlyLFbPan), 0.8f);
    EXPECT_EQ(view.controlValue(kTagLeftDelayLabel), 1.0f);  // both labels lit while linked
    EXPECT_EQ(view.controlValue(kTagRightDelayLabel), 1.0f);
}

TEST_F(Model, LinkButtonTellsTheHostNothing) {
    model.controlChanged(kDlyLink, 1.0f);
    EXPECT_EQ(port.take(), "quiet 49=1");
}

struct StepperCase {
    const char* what;
    float mode;          // of the left delay
    int32_t tag;
    float multiplier;
    int32_t index;       // what it sets
    float before, after;
};

class Steppers : public Model, public ::testing::WithParamInterface<StepperCase> {};

TEST_P(Steppers, StepClampAndWrap) {
    const StepperCase& c = GetParam();
    hostSets(kDlyLMode, c.mode);
    hostSets(c.index, c.before);
    port.take();
    step(c.tag, c.multiplier);
    EXPECT_NEAR(port.values[c.index], c.after, 1e-6f);
    EXPECT_EQ(model.displayIndex(), kTagLeftDelayLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Delay, Steppers,
    ::testing::Values(StepperCase{"time down", 0, kTagLeftDelayLeftStep, 1, kDlyLTime, 0.5f, 0.499f},
                      StepperCase{"time up by 100 stops at 1", 0, kTagLeftDelayRightStep, 100, kDlyLTime, 0.95f, 1.0f},
                      StepperCase{"time down stops at 0", 0, kTagLeftDelayLeftStep, 10, kDlyLTime, 0.005f, 0.0f},
                      StepperCase{"numerator up wraps", 1, kTagLeftDelayLeftStep, 1, kDlyLNum, 1.0f, 0.0f},
                      StepperCase{"numerator down with Shift wraps", 1, kTagLeftDelayLeftStep, 10, kDlyLNum, 0.0f, 1.0f},
                      StepperCase{"denominator up", 1, kTagLeftDelayRightStep, 1, kDlyLDen, 0.0f, 1.0f / 13.0f},
                      StepperCase{"denominator down with Shift wraps", 1, kTagLeftDelayRightStep, 10, kDlyLDen, 0.0f,
                                  12.0f / 13.0f}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(Model, ModulationSteppersCycleTheWaveInFreeMode) {
    hostSets(kModLfoWave, 1.0f);
    step(kTagModulationLeftStep);
    EXPECT_EQ(port.values[kModLfoWave], 0.0f);
    step(kTagModulationRightStep);
    EXPECT_EQ(port.values[kModLfoWave], 1.0f);
    EXPECT_EQ(view.controlValue(kTagWaveRandomSteps), 1.0f);
    EXPECT_EQ(view.controlValue(kTagWaveSine), 0.0f);
}

TEST_F(Model, ATouchShowsItsValueUntilTwoSecondsAfterTheLastTouch) {
    hostSets(kDlyLRange, 0.0f);
    hostSets(kDlyLTime, 0.125f);
    EXPECT_EQ(view.readout(), "12.50");
    model.controlChanged(kMainIn, 0.5f);
    idle();
    EXPECT_EQ(model.displayIndex(), kMainIn);
    EXPECT_EQ(view.readout(), "+0.00");
    idle(1000);
    model.controlChanged(kMainIn, 0.5f);
    idle(2000);
    EXPECT_EQ(view.readout(), "+0.00");
    idle(1);
    EXPECT_EQ(model.displayIndex(), kTagLeftDelayLabel);
    EXPECT_EQ(view.readout(), "12.50");
}

TEST_F(Model, AClampedNoteValueBlinksAndTheOtherChannelsStaysSteady) {
    hostSets(kDlyLMode, 1.0f);
    hostSets(kDlyRMode, 1.0f);
    hostSets(kDlyLNum, 1.0f);
    hostSets(kDlyLDen, 0.0f);
    port.flagOutOfRange(TempoTarget::LeftLine, true);
    idle();  // the blink starts when the flag arrives
    std::string shown;
    for (int32_t i = 0; i < 8; ++i) {
        idle(126);
        shown += view.readout() == "9 : 1" ? 'o' : view.readout() == "    " ? '_' : '?';
    }
    EXPECT_EQ(shown, "o__oo__o");
    model.controlChanged(kTagRightDelayLabel, 1.0f);
    for (int32_t i = 0; i < 4; ++i) {
        idle(126);
        EXPECT_EQ(view.readout(), "1 : 1");
    }
    // A stepper press on the blinking channel shows its new ratio at once.
    model.controlChanged(kTagLeftDelayLabel, 1.0f);
    idle(126);
    step(kTagLeftDelayRightStep);
    idle();
    EXPECT_EQ(view.readout(), "9 : 2");
    // Time mode clears the flag; back in note mode nothing blinks.
    hostSets(kDlyLMode, 0.0f);
    hostSets(kDlyLMode, 1.0f);
    for (int32_t i = 0; i < 4; ++i) {
        idle(126);
        EXPECT_EQ(view.readout(), "9 : 2");
    }
}

TEST_F(Model, MetersJumpToAPeakAndFallFullScaleInHalfASecond) {
    port.peaks = {0.5f, 0.0630957344f};
    idle(10);
    EXPECT_NEAR(view.controlValue(kTagLeftMeter), 1.0f + 20.0f * std::log10(0.5f) / 24.0f, 1e-4f);
    EXPECT_EQ(view.controlValue(kTagRightMeter), 0.0f);  // the floor stays dark
    idle(200);
    EXPECT_NEAR(view.controlValue(kTagLeftMeter), 0.749f - 0.4f, 1e-3f);
    idle(175);
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 0.0f);
}

// The page's meters: 20 steps over 36 dB, full scale falling in a second.
TEST(PageFormModel, MetersSpreadThirtySixDecibelsAndFallFullScaleInASecond) {
    uint32_t clock = 0;
    RecordingPort port;
    RecordingView view;
    PanelModel model{port, view, [&clock] { return clock; }, kPageForm};
    model.opened();
    model.started();
    port.peaks = {0.5f, 0.0158f};
    clock += 50;
    model.idle();
    EXPECT_NEAR(view.controlValue(kTagLeftMeter) * 20.0f, 17.0f, 0.5f);  // -6 dB is frame 17
    EXPECT_EQ(view.controlValue(kTagRightMeter), 0.0f);                 // below -36 dB stays dark
    port.peaks = {1.0f, 0.1f};
    clock += 50;
    model.idle();
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 1.0f);
    EXPECT_NEAR(view.controlValue(kTagRightMeter), 1.0f - 20.0f / 36.0f, 1e-5f);
    clock += 500;
    model.idle();
    EXPECT_NEAR(view.controlValue(kTagLeftMeter), 0.5f, 1e-5f);
    clock += 500;
    model.idle();
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 0.0f);
}

TEST_F(Model, NothingMovesWhileClosed) {
    model.closed();
    port.hostSets(kMainIn, 0.9f);
    port.peaks = {1.0f, 1.0f};
    idle(10);
    EXPECT_NE(view.controlValue(kMainIn), 0.9f);
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 0.0f);
}

}  // namespace
}  // namespace corvane::test
