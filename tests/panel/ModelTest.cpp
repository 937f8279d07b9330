// The panel's behaviour on its own, through a port that records what the
// model sets and a view that holds the controls: the link copy, the
// steppers, touch and revert, the out-of-range blinking and the meters.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// The page's meters: 20 steps over 36 dB, full scale falling in a second of
// the page's 50 ms ticks.
TEST(PageFormModel, MetersSpreadThirtySixDecibelsAndFallFullScaleInASecond) {
    RecordingPort port;
    RecordingView view;
    PanelModel model{port, view, [] { return 0u; }, kPageForm};
    auto ticks = [&model](int32_t n) {
        for (int32_t i = 0; i < n; ++i) model.idle();
    };
    model.opened();
    model.started();
    port.peaks = {0.5f, 0.0158f};
    ticks(1);
    EXPECT_NEAR(view.controlValue(kTagLeftMeter) * 20.0f, 17.0f, 0.5f);  // -6 dB is frame 17
    EXPECT_EQ(view.controlValue(kTagRightMeter), 0.0f);                 // below -36 dB stays dark
    port.peaks = {1.0f, 0.1f};
    ticks(1);
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 1.0f);
    EXPECT_NEAR(view.controlValue(kTagRightMeter), 1.0f - 20.0f / 36.0f, 1e-5f);
    ticks(10);
    EXPECT_NEAR(view.controlValue(kTagLeftMeter), 0.5f, 1e-5f);
    ticks(10);
    EXPECT_EQ(view.controlValue(kTagLeftMeter), 0.0f);
}

// Each entry of the form record on its own: the editor's form, and the
// editor's form with that one entry set as the page has it, through the
// same gestures.
class FormScenario {
public:
    explicit FormScenario(const PanelForm& form) : form_(form) {
        port.hostSets(kDlyLink, 0.0f);
        model.opened();
        for (const PanelControl& c : kPanelControls)
            if (isParam(c.tag)) view.values[c.tag] = port.getParameter(c.tag);
        model.started();
        port.take();
    }
    // A value the host set, already on its control.
    void hostSets(int32_t index, float value) {
        port.hostSets(index, value);
        view.values[index] = value;
    }
    void idle(uint32_t ms = 0) {
        clock += ms;
        model.idle();
    }
    std::string shows() const { return "shows " + std::to_string(model.displayIndex()); }

    PanelForm form_;
    uint32_t clock = 5000;
    RecordingPort port;
    RecordingView view;
    PanelModel model{port, view, [this] { return clock; }, form_};
};

struct FormEntryCase {
    const char* entry;
    void (*asOnThePage)(PanelForm&);
    std::string (*gesture)(FormScenario&);
    const char* editor;  // what the gesture gives with the editor's form
    const char* page;    // with the entry as the page has it
};

class FormEntries : public ::testing::TestWithParam<FormEntryCase> {};

TEST_P(FormEntries, EachEntryChangesWhatItNamesAndNothingElse) {
    const FormEntryCase& c = GetParam();
    FormScenario editor{kEditorForm};
    EXPECT_EQ(c.gesture(editor), c.editor);
    PanelForm form = kEditorForm;
    c.asOnThePage(form);
    FormScenario page{form};
    EXPECT_EQ(c.gesture(page), c.page);
}

// After a touch, the idle calls 10 ms apart until the readout returns.
std::string idlesUntilTheReadoutReturns(FormScenario& s) {
    s.model.controlChanged(kMainIn, 0.5f);
    for (int32_t n = 1; n <= 1000; ++n) {
        s.idle(10);
        if (!s.model.holdsTouchedValue()) return std::to_string(n);
    }
    return "never";
}

std::string heldWhileDragged(FormScenario& s) {
    s.model.editBegins(kMainMix);
    s.model.controlChanged(kMainMix, 0.3f);
    for (int32_t i = 0; i < 300; ++i) s.idle(10);
    const std::string during = s.shows();
    s.model.editEnds(kMainMix);
    return during + " " + s.port.take();
}

std::string unflaggedValueReachesItsKnob(FormScenario& s) {
    s.port.values[kMainIn] = 0.9f;
    s.idle();
    return std::to_string(s.view.controlValue(kMainIn)).substr(0, 3);
}

std::string noteModeWritesTheLfoRate(FormScenario& s) {
    s.hostSets(kTempo, 0.35f);
    s.hostSets(kModLfoMode, 1.0f);
    s.hostSets(kModLfoDen, 3.0f / 13.0f);
    s.idle();
    s.port.take();
    s.idle();
    return s.port.take();
}

std::string feedbackKnobChoosesItsChannel(FormScenario& s) {
    s.model.controlChanged(kTagLeftDelayLabel, 1.0f);
    s.model.controlChanged(kDlyRFb, 0.5f);
    return "selects " + std::to_string(s.model.channelSelection());
}

std::string linkedFeedbackOrder(FormScenario& s) {
    s.hostSets(kDlyLink, 1.0f);
    s.idle();
    s.port.take();
    s.model.controlChanged(kDlyRFb, 0.5f);
    return s.port.take();
}

std::string rangeToItsShortest(FormScenario& s) {
    s.hostSets(kDlyLRange, 0.5f);
    s.hostSets(kDlyLTime, 0.5f);
    s.model.controlChanged(kDlyLRange, 0.0f);
    return s.port.take();
}

std::string timeStepperPress(FormScenario& s) {
    s.hostSets(kDlyLTime, 0.5f);
    s.model.controlChanged(kTagLeftDelayRightStep, 1.0f);
    return s.port.take();
}

std::string linkButtonPressed(FormScenario& s) {
    s.hostSets(kDlyLFb, 0.25f);
    s.model.controlChanged(kDlyLink, 1.0f);
    const std::string pressed = s.port.take();
    return pressed.substr(0, pressed.find(' ')) + " ... " + pressed.substr(pressed.rfind(' ') + 1);
}

std::string litWaveLampClicked(FormScenario& s) {
    s.model.editBegins(kTagWaveSine);
    s.model.controlChanged(kTagWaveSine, 0.0f);
    s.model.editEnds(kTagWaveSine);
    return s.port.take();
}

std::string lfoModeBackToFree(FormScenario& s) {
    s.hostSets(kModLfoMode, 1.0f);
    s.model.controlChanged(kModLfoMode, 0.0f);
    return s.shows();
}

std::string linkedPanTurned(FormScenario& s) {
    s.hostSets(kDlyLink, 1.0f);
    s.idle();
    s.model.controlChanged(kDlyRFbPan, 0.2f);
    return s.shows();
}

std::string tempoStripAtHalf(FormScenario& s) {
    s.model.controlChanged(kTempo, 0.5f);
    return s.port.take();
}

std::string mixNearlyAllWet(FormScenario& s) {
    s.model.controlChanged(kMainMix, 0.994f);
    return s.view.readout();
}

std::string meterAtMinus30Decibels(FormScenario& s) {
    s.port.peaks = {0.0316f, 0.0f};
    s.idle();
    return s.view.controlValue(kTagLeftMeter) > 0.0f ? "lit" : "dark";
}

std::string blinkPhasesAt100Ms(FormScenario& s) {
    s.hostSets(kDlyLMode, 1.0f);
    s.port.flagOutOfRange(TempoTarget::LeftLine, true);
    s.idle();
    std::string shown;
    for (int32_t i = 0; i < 8; ++i) {
        s.idle(100);
        shown += s.view.readout() == "    " ? '_' : 'o';
    }
    return shown;
}

std::string linkCopyFromTheLeft(FormScenario& s) {
    s.hostSets(kDlyLink, 1.0f);
    s.idle();
    std::string indices;
    std::istringstream copy(s.port.take());
    for (std::string set; copy >> set;) indices += set.substr(0, set.find('=')) + ' ';
    return indices;
}

INSTANTIATE_TEST_SUITE_P(
    Page, FormEntries,
    ::testing::Values(
        FormEntryCase{"tickMs", [](PanelForm& f) { f.tickMs = kPageForm.tickMs; }, idlesUntilTheReadoutReturns, "201",
                      "41"},
        FormEntryCase{"holdsWhileDragging", [](PanelForm& f) { f.holdsWhileDragging = kPageForm.holdsWhileDragging; },
                      heldWhileDragged, "shows 52 b2 2=0.3 e2", "shows 2 b2 2=0.3 e2"},
        FormEntryCase{"refreshesEveryControl",
                      [](PanelForm& f) { f.refreshesEveryControl = kPageForm.refreshesEveryControl; },
                      unflaggedValueReachesItsKnob, "0.5", "0.9"},
        FormEntryCase{"followsTempo", [](PanelForm& f) { f.followsTempo = kPageForm.followsTempo; },
                      noteModeWritesTheLfoRate, "", "b10 10=0.396241 e10"},
        FormEntryCase{"lampOnlySelection", [](PanelForm& f) { f.lampOnlySelection = kPageForm.lampOnlySelection; },
                      feedbackKnobChoosesItsChannel, "selects 53", "selects 52"},
        FormEntryCase{"touchedSideFirst", [](PanelForm& f) { f.touchedSideFirst = kPageForm.touchedSideFirst; },
                      linkedFeedbackOrder, "3=0.5 4=0.5", "4=0.5 3=0.5"},
        FormEntryCase{"rangeKeepsMs", [](PanelForm& f) { f.rangeKeepsMs = kPageForm.rangeKeepsMs; }, rangeToItsShortest,
                      "32=0", "32=0 37=1"},
        FormEntryCase{"steppersSendFully", [](PanelForm& f) { f.steppersSendFully = kPageForm.steppersSendFully; },
                      timeStepperPress, "37=0.501", "b37 37=0.501 e37"},
        FormEntryCase{"linkCopiesOnPress", [](PanelForm& f) { f.linkCopiesOnPress = kPageForm.linkCopiesOnPress; },
                      linkButtonPressed, "quiet ... 49=1", "b4 ... 49=1"},
        FormEntryCase{"waveLampsSendWave", [](PanelForm& f) { f.waveLampsSendWave = kPageForm.waveLampsSendWave; },
                      litWaveLampClicked, "12=1", "b9 9=0 e9"},
        FormEntryCase{"lfoReadoutFollowsMode",
                      [](PanelForm& f) { f.lfoReadoutFollowsMode = kPageForm.lfoReadoutFollowsMode; },
                      lfoModeBackToFree, "shows 10", "shows 52"},
        FormEntryCase{"linkedPanShowsPartner",
                      [](PanelForm& f) { f.linkedPanShowsPartner = kPageForm.linkedPanShowsPartner; }, linkedPanTurned,
                      "shows 6", "shows 5"},
        FormEntryCase{"dragStripsLinear", [](PanelForm& f) { f.dragStripsLinear = kPageForm.dragStripsLinear; },
                      tempoStripAtHalf, "25=0.25", "25=0.5"},
        FormEntryCase{"readout", [](PanelForm& f) { f.readout = kPageForm.readout; }, mixNearlyAllWet, "0:100", "01:99"},
        FormEntryCase{"meterFloor",
                      [](PanelForm& f) {
                          f.meterFloorDb = kPageForm.meterFloorDb;
                          f.meterFloorPeak = kPageForm.meterFloorPeak;
                      },
                      meterAtMinus30Decibels, "dark", "lit"},
        FormEntryCase{"blinkHalfPeriodMs", [](PanelForm& f) { f.blinkHalfPeriodMs = kPageForm.blinkHalfPeriodMs; },
                      blinkPhasesAt100Ms, "oo___ooo", "ooooo___"},
        FormEntryCase{"linkCopyOrder", [](PanelForm& f) { f.linkCopyOrder = kPageForm.linkCopyOrder; },
                      linkCopyFromTheLeft, "4 6 8 21 27 33 29 31 38 ", "4 6 33 27 8 21 38 29 31 "}),
    [](const auto& info) { return caseName(info.param.entry); });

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
