// The LED readout's digits for the quantities the panel shows, the note
// ratios and their blinking, the return to the delay time, and the meters.
#include "tests/editor/EditorFixture.h"

namespace corvane::test {
namespace {

struct ReadoutCase {
    const char* name;
    int32_t index;
    float value;
    const char* shown;
};

class Readout : public EditorFixture, public ::testing::WithParamInterface<ReadoutCase> {};

// The host sets the value, the user touches the control: the readout shows it.
TEST_P(Readout, ShowsTheTouchedQuantity) {
    const ReadoutCase& c = GetParam();
    hostSets(c.index, c.value);
    click(c.index);
    EXPECT_EQ(editor().displayIndex(), c.index);
    EXPECT_EQ(readout(), c.shown);
}

// Gains: Main In is 4 v^2, so v = sqrt(10^(dB / 20) / 4).
float mainInFor(float dB) { return std::sqrt(std::pow(10.0f, dB / 20.0f) / 4.0f); }

INSTANTIATE_TEST_SUITE_P(
    Quantities, Readout,
    ::testing::Values(ReadoutCase{"unityGain", kMainIn, 0.5f, "+0.00"},
                      ReadoutCase{"minus12dB5", kMainIn, mainInFor(-12.5f), "-12.5"},
                      ReadoutCase{"plus3dB2", kMainIn, mainInFor(3.2f), "+3.20"},
                      ReadoutCase{"silence", kMainIn, 0.0f, "-100"},
                      ReadoutCase{"mix30", kMainMix, 0.3f, "70:30"},
                      ReadoutCase{"allWet", kMainMix, 1.0f, "0:100"},
                      ReadoutCase{"allDry", kMainMix, 0.0f, "100:0"},
                      ReadoutCase{"reverb37", kRvbAmt, 0.37f, "37.00"},
                      ReadoutCase{"tempo120", kTempo, 0.35f, "120.0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorFixture, DelayTimeAndNoteRatios) {
    struct Case {
        float mode;
        float range;
        float time;
        float numerator;
        float denominator;
        const char* shown;
    };
    hostSets(kDlyLink, 0.0f);
    hostSets(kTempo, 0.35f);
    for (const Case& c : {Case{0, 0.0f, 0.125f, 0, 0, "12.50"}, Case{0, 1.0f, 0.065f, 0, 0, "325.0"},
                          Case{0, 1.0f, 0.5f, 0, 0, "2500"}, Case{1, 0, 0, 0.25f, 7 / 13.0f, "3 :16"},
                          Case{1, 0, 0, 0.0f, 3 / 13.0f, "1 : 4"}}) {
        hostSets(kDlyLMode, c.mode);
        if (c.mode == 0) {
            hostSets(kDlyLRange, c.range);
            hostSets(kDlyLTime, c.time);
        } else {
            hostSets(kDlyLNum, c.numerator);
            hostSets(kDlyLDen, c.denominator);
        }
        click(kTagLeftDelayLabel);
        EXPECT_EQ(readout(), c.shown);
    }
}

TEST_F(EditorFixture, TouchedReadoutReturnsToTheDelayAfterTwoSeconds) {
    hostSets(kDlyLink, 0.0f);
    hostSets(kDlyRMode, 0.0f);
    hostSets(kDlyRRange, 0.0f);
    hostSets(kDlyRTime, 0.125f);
    click(kTagRightDelayLabel);
    hostSets(kMainIn, 0.5f);
    click(kMainIn);
    EXPECT_EQ(readout(), "+0.00");
    advance(2000);
    idle();
    EXPECT_EQ(readout(), "+0.00");
    advance(1);
    idle();
    EXPECT_EQ(editor().displayIndex(), kTagRightDelayLabel);
    EXPECT_EQ(readout(), "12.50");
}

TEST_F(EditorFixture, RatioBlinksWhileOutOfRangeAndTheOtherStaysSteady) {
    hostSets(kDlyLink, 0.0f);
    // 9/1 of a bar at 50 BPM is far beyond 5000 ms: the left line is clamped.
    hostSets(kTempo, 0.0f);
    hostSets(kDlyRMode, 1.0f);
    hostSets(kDlyRNum, 0.0f);
    hostSets(kDlyRDen, 3 / 13.0f);
    hostSets(kDlyLMode, 1.0f);
    hostSets(kDlyLNum, 1.0f);
    hostSets(kDlyLDen, 0.0f);
    click(kTagLeftDelayLabel);
    std::string shown;
    for (int32_t step = 0; step < 8; ++step) {
        advance(126);
        idle();
        shown += readout() == "9 : 1" ? 'o' : readout() == "    " ? '_' : '?';
    }
    // Half-periods of 250 ms seen at idles 126 ms apart.
    EXPECT_EQ(shown, "o__oo__o");
    click(kTagRightDelayLabel);
    for (int32_t step = 0; step < 8; ++step) {
        advance(126);
        idle();
        EXPECT_EQ(readout(), "1 : 4");
    }
    // Time mode and back, still out of range: it blinks again.
    hostSets(kDlyLMode, 0.0f);
    hostSets(kDlyLMode, 1.0f);
    click(kTagLeftDelayLabel);
    shown.clear();
    for (int32_t step = 0; step < 4; ++step) {
        advance(126);
        idle();
        shown += readout() == "9 : 1" ? 'o' : readout() == "    " ? '_' : '?';
    }
    EXPECT_EQ(shown, "o__o");
    // Back in range: steady again.
    hostSets(kDlyLDen, 12 / 13.0f);
    click(kTagLeftDelayLabel);
    for (int32_t step = 0; step < 4; ++step) {
        advance(126);
        idle();
        EXPECT_EQ(readout(), "9 :96");
    }
}

class Meters : public EditorFixture {
protected:
    void render(float level, int32_t blocks) {
        std::vector<float> in(256, level), out(256);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        for (int32_t b = 0; b < blocks; ++b) effect.processReplacing(ins, outs, 256);
    }
    int32_t meterFrame(int32_t tag) { return static_cast<int32_t>(control(tag).value() * 20.0f + 0.5f); }
};

TEST_F(Meters, JumpToThePeakAndFallWithinAHalfSecond) {
    // The meter sees the input as late as the host hears the output (64
    // frames here): the peak is in the silence's first frames.
    render(0.5f, 4);
    render(0.0f, 4);
    advance(10);
    idle();
    EXPECT_NEAR(control(kTagLeftMeter).value(), 1.0f + 20.0f * std::log10(0.5f) / 24.0f, 1e-4f);
    EXPECT_EQ(meterFrame(kTagLeftMeter), 15);
    EXPECT_EQ(meterFrame(kTagRightMeter), 15);
    render(0.0f, 4);
    advance(200);
    idle();
    EXPECT_NEAR(control(kTagLeftMeter).value(), 0.749f - 0.4f, 1e-3f);
    advance(175);
    idle();
    EXPECT_EQ(control(kTagLeftMeter).value(), 0.0f);
}

TEST_F(Meters, PeaksAtTheFloorStayDark) {
    render(0.0630957f, 4);
    advance(10);
    idle();
    EXPECT_EQ(control(kTagLeftMeter).value(), 0.0f);
    render(0.07f, 4);
    advance(10);
    idle();
    EXPECT_GT(control(kTagLeftMeter).value(), 0.0f);
}

}  // namespace
}  // namespace corvane::test
