// The property page without a window: a real media-parameter object, the
// host's capture callback recording what reaches it, and the page's panel
// driven by ticks and by its controls' events as they deliver them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LinkedPairs.h"
#include "tests/dx/MediaParamsFixture.h"
#include "dx/page/PagePanel.h"
#include "tests/dx/RecordingHost.h"

namespace corvane::dx::test {
namespace {

// A page's controls by tag and its events, as the window would give them.
class Page {
public:
    explicit Page(PagePanel& panel) : panel_(panel) {}

    float value(int32_t tag) { return control(tag).value(); }
    // A switch's position, a lamp's state, a film strip's frame.
    int32_t position(int32_t tag) {
        const int32_t frames = pageControls()[rowOfTag(tag)].frames;
        return static_cast<int32_t>(value(tag) * static_cast<float>(frames - 1) + 0.5f);
    }
    int32_t frameOf(int32_t id) { return position(pageControls()[rowOfId(id)].tag); }

    void tick() { panel_.tick(); }
    void dragBegins(int32_t tag) { panel_.beginEdit(tag); }
    void dragEnds(int32_t tag) { panel_.endEdit(tag); }
    // Knobs and drag strips.
    void knobValue(int32_t tag, float v) {
        control(tag).setValue(v);
        panel_.valueChanged(control(tag));
    }
    // Push buttons, switches and lamps at a position.
    void buttonValue(int32_t tag, int32_t v) {
        const int32_t frames = pageControls()[rowOfTag(tag)].frames;
        control(tag).setValue(static_cast<float>(v) / static_cast<float>(frames - 1));
        panel_.valueChanged(control(tag));
    }
    // A kick button's click: code 1 a plain click, 4 with Shift, 8 with Control.
    void kick(int32_t tag, int32_t code) {
        const PageControl& c = pageControls()[rowOfTag(tag)];
        const gui::Point at{c.x + c.width / 2, c.y + c.height / 2};
        const int32_t buttons = gui::kLButton | (code == 4 ? gui::kShift : code == 8 ? gui::kControl : 0);
        panel_.frame()->mouseDown(at, buttons);
        panel_.frame()->mouseUp(at, 0);
    }
    bool holdsTouchedValue() const { return panel_.model().holdsTouchedValue(); }

private:
    gui::Control& control(int32_t tag) { return panel_.control(rowOfTag(tag)); }

    PagePanel& panel_;
};

class PageTest : public ::testing::Test, public Params {
protected:
    PageTest() {
        params->SetCaptureCallback(&host);
        set(kDlyLink, 0.0f);  // each channel reads its own values unless a test links them
        panel.setObjects(params, static_cast<IParamCaptureCallback*>(params));
    }
    void set(int32_t index, float value) { params->SetParam(static_cast<DWORD>(index), value); }
    void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) page.tick();
    }
    int32_t lit(int32_t tag) { return page.position(tag); }
    int32_t frame(int32_t id) { return page.frameOf(id); }

    // The readout as it looks: digits, then a point or colon where lit.
    std::string readout() {
        std::string shown;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t f = frame(kIdFirstDigit + i);
            shown += f == 0 ? ' ' : f == 11 ? '-' : f == 12 ? '+' : static_cast<char>('0' + f - 1);
            if (i < 3 && frame(kIdFirstPoint + i)) shown += '.';
            if (i < 3 && frame(kIdFirstColon + i)) shown += ':';
        }
        return shown;
    }

    // The media parameters outlive the host's callback they hold: let it go first.
    ~PageTest() override { params->SetCaptureCallback(nullptr); }

    RecordingHost host;
    PagePanel panel;
    Page page{panel};
    Page& controls = page;
};

// ---- Refresh

TEST_F(PageTest, NothingHappensBeforeTheObjectsArrive) {
    PagePanel waitingPanel;
    Page waiting{waitingPanel};
    set(kMeterLeft, 1.0f);
    set(kMainIn, 0.9f);
    waiting.tick();
    EXPECT_EQ(waiting.frameOf(kIdLeftMeter), 0);
    EXPECT_EQ(waiting.value(kMainIn), 0.5f);  // its default, not the filter's value
    EXPECT_EQ(get(kMeterLeft), 1.0f);                // the peak is left for a page that reads it
    waiting.knobValue(kMainMix, 0.3f);
    waiting.kick(kTagLeftDelayLeftStep, 1);
    EXPECT_EQ(host.take(), "");
}

TEST_F(PageTest, MeterFramesFollowThePeakInDecibels) {
    struct Case {
        float peak;
        int32_t frame;
    };
    // -6.0 dB is frame 17; -36 dB and below frame 0; 0 dB and above 20.
    const Case cases[] = {{0.5f, 17}, {1.0f, 20}, {4.0f, 20}, {0.0f, 0}, {0.0158f, 0}, {0.1f, 9}};
    for (const Case& c : cases) {
        PagePanel freshPanel;
        freshPanel.setObjects(params, params);
        Page fresh{freshPanel};
        set(kMeterRight, c.peak);
        fresh.tick();
        EXPECT_EQ(fresh.frameOf(kIdRightMeter), c.frame) << c.peak;
        EXPECT_EQ(get(kMeterRight), 0.0f) << "the slot starts a new peak";
    }
}

TEST_F(PageTest, MeterFallsFromFullScaleToZeroInOneSecond) {
    set(kMeterLeft, 1.0f);
    page.tick();
    ASSERT_EQ(frame(kIdLeftMeter), 20);
    ticks(19);
    EXPECT_EQ(frame(kIdLeftMeter), 1);
    page.tick();
    EXPECT_EQ(frame(kIdLeftMeter), 0);
    EXPECT_EQ(frame(kIdRightMeter), 0);
}

TEST_F(PageTest, ControlsFollowTheFilterOnEveryTick) {
    set(kFltCutoff, 0.25f);
    set(kFltType, 2.0f);
    set(kDlyLFbInv, 1.0f);
    set(kModLfoWave, 2.0f);
    set(kMainBypass, 1.0f);
    set(kRvbOn, 1.0f);
    page.tick();
    EXPECT_EQ(controls.value(kFltCutoff), 0.25f);
    EXPECT_EQ(lit(kFltType), 2);
    EXPECT_EQ(lit(kDlyLFbInv), 1);
    EXPECT_EQ(lit(kRvbOn), 1);
    EXPECT_EQ(lit(kTagMainLabel), 0);
    for (int32_t tag = kTagWaveSine; tag <= kTagWaveRandomSteps; ++tag) EXPECT_EQ(lit(tag), tag == kTagWaveTriangle) << tag;
    set(kMainBypass, 0.0f);
    set(kModLfoWave, 4.0f);
    page.tick();
    EXPECT_EQ(lit(kTagMainLabel), 1);
    EXPECT_EQ(lit(kTagWaveRandomSteps), 1);
    EXPECT_EQ(lit(kTagWaveTriangle), 0);
}

TEST_F(PageTest, ChannelLampsShowBothWhileLinkedAndOneOtherwise) {
    set(kDlyLink, 1.0f);
    page.tick();
    EXPECT_EQ(lit(kTagLeftDelayLabel), 1);
    EXPECT_EQ(lit(kTagRightDelayLabel), 1);
    set(kDlyLink, 0.0f);
    page.tick();
    EXPECT_EQ(lit(kTagLeftDelayLabel), 1);
    EXPECT_EQ(lit(kTagRightDelayLabel), 0);
    page.buttonValue(kTagRightDelayLabel, 0);  // a click lights it, whatever the lamp reports
    page.tick();
    EXPECT_EQ(lit(kTagLeftDelayLabel), 0);
    EXPECT_EQ(lit(kTagRightDelayLabel), 1);
    EXPECT_EQ(host.take(), "") << "selecting a channel sends nothing";
}

// ---- Readout

TEST_F(PageTest, ReadoutShowsTheTouchedValueInTheUnitsNotation) {
    struct Case {
        int32_t tag;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {kMainIn, 0.5f, " 0.00"}, {kMainIn, 1.0f, "+12.0"},  {kMainIn, 0.0f, "-100"},   {kDlyLFb, 0.5f, "-6.02"},
        {kMainMix, 0.3f, "70:30"}, {kMainMix, 1.0f, "0:100"}, {kMainMix, 0.0f, "100:0"}, {kMainMix, 0.05f, "95:05"},
        {kFltMod, 0.75f, "+ 50"},  {kFltMod, 0.5f, "   0"},   {kFltCutoff, 1.0f, "16.00"}, {kFltCutoff, 0.0f, "0.050"},
        {kModLfoRate, 0.0f, "0.010"}, {kModLfoRate, 1.0f, "15.00"}, {kModLfoRate, 0.5f, "3.000"},
        {kTempo, 0.35f, "120.0"},  {kTempo, 0.0f, "50.00"},  {kFltRes, 0.5f, "5.000"},  {kFltRes, 1.0f, "10.00"},
        {kVcoManual, 0.0f, "0.500"}, {kVcoManual, 1.0f, "2.000"}, {kModEnvSpeed, 0.0f, " 100"},
        {kModEnvSpeed, 1.0f, "1000"}, {kRvbAmt, 1.0f, " 100"}, {kModLfoOffset, 0.0f, "- 90"},
    };
    for (const Case& c : cases) {
        page.knobValue(c.tag, c.value);
        EXPECT_EQ(readout(), c.shown) << "tag " << c.tag << " at " << c.value;
        EXPECT_TRUE(page.holdsTouchedValue());
    }
}

TEST_F(PageTest, DelayTimeReadoutTakesTheChannelsRange) {
    const char* shown[] = {"50.00", "500.0", "2500"};
    for (int32_t range = 0; range < 3; ++range) {
        set(kDlyLRange, static_cast<float>(range));
        page.knobValue(kDlyLTime, 0.5f);
        EXPECT_EQ(readout(), shown[range]) << range;
        EXPECT_EQ(host.take(), "v37=0.5");
    }
}

TEST_F(PageTest, TouchedValueHoldsWhileDraggedAndForFortyTicksAfter) {
    set(kDlyLRange, 1.0f);
    set(kDlyLTime, 0.25f);
    page.buttonValue(kTagLeftDelayLabel, 1);
    page.dragBegins(kMainMix);
    page.knobValue(kMainMix, 0.3f);
    ticks(100);
    EXPECT_EQ(readout(), "70:30");
    page.dragEnds(kMainMix);
    ticks(40);
    EXPECT_EQ(readout(), "70:30");
    page.tick();
    EXPECT_EQ(readout(), "250.0");
}

TEST_F(PageTest, NoteRatioOutOfReachBlinksInHalfSecondPhases) {
    // 9:1 at 50 beats per minute is 43200 ms, past the longest delay.
    set(kTempo, 0.0f);
    set(kDlyLMode, 1.0f);
    set(kDlyLNum, 4.0f);
    set(kDlyLDen, 0.0f);
    page.buttonValue(kTagLeftDelayLabel, 1);
    std::string phases;
    for (int32_t i = 0; i < 40; ++i) {
        page.tick();
        const std::string shown = readout();
        ASSERT_TRUE(shown == "9 : 1" || shown == "    ") << i << ": '" << shown << "'";
        phases += shown == "    " ? '_' : '#';
    }
    EXPECT_EQ(phases, std::string(9, '#') + std::string(10, '_') + std::string(10, '#') + std::string(10, '_') + "#");
    EXPECT_FALSE(page.holdsTouchedValue());
}

// ---- Editing

TEST_F(PageTest, DragsAreBracketedForTheHost) {
    page.dragBegins(kFltRes);
    page.knobValue(kFltRes, 0.25f);
    page.dragEnds(kFltRes);
    page.dragBegins(kTagWaveSquare);
    page.buttonValue(kTagWaveSquare, 1);
    page.dragEnds(kTagWaveSquare);
    page.dragBegins(kTagLeftDelayLabel);
    page.dragEnds(kTagLeftDelayLabel);
    EXPECT_EQ(host.take(), "b17 v17=0.25 e17 b9 v9=1 e9");
    EXPECT_EQ(get(kModLfoWave), 1.0f);
}

TEST_F(PageTest, DragStripsStartFromTheFiltersValue) {
    set(kDlyRTime, 0.42f);
    page.dragBegins(kDlyRTime);
    EXPECT_EQ(controls.value(kDlyRTime), 0.42f);
}

TEST_F(PageTest, TimeStripInNoteModeChangesNothing) {
    set(kDlyLMode, 1.0f);
    page.knobValue(kMainMix, 0.3f);
    host.take();
    page.knobValue(kDlyLTime, 0.7f);
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(readout(), "70:30");
    EXPECT_EQ(panel.model().displayIndex(), kMainMix);
}

TEST_F(PageTest, ControlsWithoutAParameterSendNothing) {
    page.buttonValue(kTagMainLabel, 1);
    page.knobValue(60, 0.5f);
    page.dragBegins(kTagMainLabel);
    page.dragEnds(kTagMainLabel);
    EXPECT_EQ(host.take(), "");
}

TEST_F(PageTest, LinkedPanMirrorsToThePartner) {
    set(kDlyLink, 1.0f);
    page.tick();
    host.take();
    page.knobValue(kDlyRFbPan, 0.2f);
    EXPECT_EQ(host.take(), "v6=0.2 v5=0.8");
    EXPECT_FLOAT_EQ(controls.value(kDlyLFbPan), 0.8f);
    EXPECT_EQ(readout(), "20:80");
}

TEST_F(PageTest, LinkCopiesTheSelectedChannelToTheOther) {
    const int32_t left[] = {kDlyLFb, kDlyLFbPan, kDlyLRange, kDlyLMode, kDlyLFbInv, kDlyLDlyInv, kDlyLTime, kDlyLNum, kDlyLDen};
    const float values[] = {0.7f, 0.2f, 2.0f, 1.0f, 1.0f, 1.0f, 0.3f, 3.0f, 5.0f};
    for (int32_t i = 0; i < 9; ++i) set(linkPartner(left[i]), values[i]);
    page.buttonValue(kTagRightDelayLabel, 1);
    page.buttonValue(kDlyLink, 1);
    EXPECT_EQ(host.take(),
              "b3 v3=0.7 e3 b5 v5=0.8 e5 b32 v32=2 e32 b26 v26=1 e26 b7 v7=1 e7 b20 v20=1 e20 "
              "b37 v37=0.3 e37 b28 v28=3 e28 b30 v30=5 e30 v49=1");
    EXPECT_FLOAT_EQ(controls.value(kDlyLFbPan), 0.8f);
    EXPECT_EQ(lit(kDlyLRange), 2);
    EXPECT_EQ(lit(kDlyLDlyInv), 1);

    // Linked, both lamps are lit: switching the link off copies left to right.
    page.tick();
    set(kDlyLFbPan, 0.9f);
    host.take();
    page.buttonValue(kDlyLink, 0);
    const std::string calls = host.take();
    EXPECT_NE(calls.find("b4 v4=0.7 e4 b6 v6=0.1 e6 b33 v33=2 e33"), std::string::npos) << calls;
    EXPECT_EQ(calls.substr(calls.size() - 5), "v49=0");
}

TEST_F(PageTest, RangeChangeKeepsTheDelayInMilliseconds) {
    set(kDlyLRange, 1.0f);
    set(kDlyLTime, 0.5f);
    page.buttonValue(kDlyLRange, 0);  // 500 ms does not fit in 100: the longest
    EXPECT_EQ(host.take(), "v32=0 v37=1");
    page.buttonValue(kDlyLRange, 1);
    EXPECT_EQ(host.take(), "v32=1 v37=0.1");
    EXPECT_EQ(readout(), "100.0");
}

TEST_F(PageTest, KicksStepClampAndWrap) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, float>> setup;
        int32_t tag, code;
        const char* sent;  // the first full send
    };
    const Case cases[] = {
        {"time down by 0.1 stops at 0", {{kDlyLTime, 0.05f}}, kTagLeftDelayLeftStep, 8, "b37 v37=0 e37"},
        {"time up stops at 1", {{kDlyLTime, 1.0f}}, kTagLeftDelayRightStep, 1, "b37 v37=1 e37"},
        {"time up by 0.01", {{kDlyRTime, 0.5f}}, kTagRightDelayRightStep, 4, "b38 v38=0.51 e38"},
        {"time down by 0.001", {{kDlyRTime, 0.5f}}, kTagRightDelayLeftStep, 1, "b38 v38=0.499 e38"},
        {"denominator up wraps to 1", {{kDlyLMode, 1.0f}, {kDlyLDen, 12.0f}}, kTagLeftDelayRightStep, 1, "b30 v30=0 e30"},
        {"denominator down wraps to 96", {{kDlyLMode, 1.0f}, {kDlyLDen, 0.0f}}, kTagLeftDelayRightStep, 4, "b30 v30=12 e30"},
        {"numerator up wraps to 1", {{kDlyRMode, 1.0f}, {kDlyRNum, 4.0f}}, kTagRightDelayLeftStep, 1, "b29 v29=0 e29"},
        {"wave up wraps", {{kModLfoWave, 4.0f}}, kTagModulationLeftStep, 1, "b9 v9=0 e9"},
        {"wave down wraps", {{kModLfoWave, 0.0f}}, kTagModulationRightStep, 8, "b9 v9=4 e9"},
        {"LFO denominator up wraps", {{kModLfoMode, 1.0f}, {kModLfoDen, 12.0f}}, kTagModulationRightStep, 1, "b36 v36=0 e36"},
    };
    for (const Case& c : cases) {
        for (const auto& [index, value] : c.setup) set(index, value);
        host.take();
        page.kick(c.tag, c.code);
        const std::string calls = host.take();
        EXPECT_EQ(calls.substr(0, std::string(c.sent).size()), c.sent) << c.what << ": " << calls;
        for (const auto& [index, value] : c.setup) set(index, index == kModLfoMode || index == kDlyLMode || index == kDlyRMode ? 0.0f : value);
    }
}

TEST_F(PageTest, NoteModeKickWritesTheNoteValue) {
    // 120 beats per minute, 1:4: 500 ms, range step 1 and time 0.5.
    set(kTempo, 0.35f);
    set(kDlyLMode, 1.0f);
    set(kDlyLNum, 0.0f);
    set(kDlyLDen, 2.0f);
    page.kick(kTagLeftDelayRightStep, 1);  // the press writes, the release nothing
    EXPECT_EQ(host.take(), "b30 v30=3 e30 b32 v32=1 e32 b37 v37=0.5 e37");
    EXPECT_EQ(readout(), "1 : 4");
}

TEST_F(PageTest, TempoFollowingWritesNoteValuesOnEveryTick) {
    set(kTempo, 0.35f);
    set(kDlyRMode, 1.0f);
    set(kDlyRDen, 3.0f);
    set(kModLfoMode, 1.0f);
    set(kModLfoDen, 3.0f);
    for (int32_t i = 0; i < 2; ++i) {
        page.tick();
        EXPECT_EQ(host.take(), "b33 v33=1 e33 b38 v38=0.5 e38 b10 v10=0.396241 e10");
    }
    EXPECT_NEAR(controls.value(kModLfoRate), 0.3962f, 1e-4f);
    page.knobValue(kTempo, 0.1f);  // 70 beats per minute: 1:4 is 857 ms, 7/6 Hz
    const std::string calls = host.take();
    EXPECT_EQ(calls.substr(0, 35), "v25=0.1 b33 v33=1 e33 b38 v38=0.857") << calls;
    EXPECT_NEAR(get(kModLfoRate), 0.27887f, 1e-4f);
}

}  // namespace
}  // namespace corvane::dx::test
