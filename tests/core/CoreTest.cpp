#include "core/CorvaneCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/LinkedPairs.h"
#include "tests/support/CaseName.h"

namespace corvane {
namespace {

constexpr uint64_t bit(int32_t index) { return uint64_t{1} << index; }
constexpr uint64_t kEveryParameter = (uint64_t{1} << kNumParams) - 1;

// A block of constant input, left and right, rendered through the core.
void render(CorvaneCore& core, float left, float right, const HostTime& time = {}) {
    std::vector<float> l(256, left), r(256, right), outL(256), outR(256);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    core.processReplacing(in, out, 256, time);
}

HostTime tempo(float bpm) {
    HostTime time;
    time.hasTempo = true;
    time.tempoBpm = bpm;
    return time;
}

TEST(ChangeFlags, StartUpMarksEveryParameter) {
    CorvaneCore core;
    core.start();
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), kEveryParameter);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), 0u);
}

struct ChangeCase {
    const char* what;
    std::function<void(CorvaneCore&)> setUp;   // before the flags are cleared
    std::function<void(CorvaneCore&)> change;
    uint64_t flagged;
};

class ChangeFlags : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeFlags, FlagWhatWasAppliedAndClear) {
    const ChangeCase& c = GetParam();
    CorvaneCore core;
    core.start();
    if (c.setUp) c.setUp(core);
    core.takeChangedParameters(ChangeReader::Editor);
    c.change(core);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), c.flagged) << c.what;
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChangeFlags,
    ::testing::Values(
        ChangeCase{"a host write", nullptr, [](CorvaneCore& c) { c.setParameter(kMainIn, 0.7f); }, bit(kMainIn)},
        ChangeCase{"the last parameter", nullptr, [](CorvaneCore& c) { c.setParameter(kDlyLink, 0.0f); },
                   bit(kDlyLink)},
        ChangeCase{"an unchanged value is still applied", nullptr,
                   [](CorvaneCore& c) { c.setParameter(kFltOn, c.getParameter(kFltOn)); }, bit(kFltOn)},
        ChangeCase{"no such parameter", nullptr,
                   [](CorvaneCore& c) {
                       c.setParameter(kNumParams, 1.0f);
                       c.setParameter(-1, 1.0f);
                   },
                   0},
        ChangeCase{"a range moves its time", nullptr, [](CorvaneCore& c) { c.setParameter(kDlyRRange, 0.5f); },
                   bit(kDlyRRange) | bit(kDlyRTime)},
        ChangeCase{"note mode sets range and time", nullptr,
                   [](CorvaneCore& c) { c.setParameter(kDlyLMode, 1.0f); },
                   bit(kDlyLMode) | bit(kDlyLRange) | bit(kDlyLTime)},
        ChangeCase{"note mode sets the LFO rate", nullptr,
                   [](CorvaneCore& c) { c.setParameter(kModLfoMode, 1.0f); }, bit(kModLfoMode) | bit(kModLfoRate)},
        ChangeCase{"the host's tempo with a block", nullptr, [](CorvaneCore& c) { render(c, 0.0f, 0.0f, tempo(90.0f)); },
                   bit(kTempo)},
        ChangeCase{"the host's tempo moves a line in note mode",
                   [](CorvaneCore& c) { c.setParameter(kDlyRMode, 1.0f); },
                   [](CorvaneCore& c) { render(c, 0.0f, 0.0f, tempo(90.0f)); },
                   bit(kTempo) | bit(kDlyRRange) | bit(kDlyRTime)},
        ChangeCase{"a program change writes what its modes use", nullptr, [](CorvaneCore& c) { c.setProgram(0); },
                   kEveryParameter & ~(bit(kDlyLNum) | bit(kDlyRNum) | bit(kDlyLDen) | bit(kDlyRDen) |
                                       bit(kModLfoNum) | bit(kModLfoDen))}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The editor and the host's reports each take every change once, whichever
// takes first.
TEST(ChangeFlags, ReadersDoNotTakeEachOthersFlags) {
    CorvaneCore core;
    core.start();
    core.takeChangedParameters(ChangeReader::Editor);
    core.takeChangedParameters(ChangeReader::Host);
    core.setParameter(kDlyLMode, 1.0f);
    const uint64_t noteMode = bit(kDlyLMode) | bit(kDlyLRange) | bit(kDlyLTime);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), noteMode);
    render(core, 0.0f, 0.0f, tempo(90.0f));
    const uint64_t tempoMoves = bit(kTempo) | bit(kDlyLRange) | bit(kDlyLTime);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Host), noteMode | tempoMoves);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Host), 0u);
    EXPECT_EQ(core.takeChangedParameters(ChangeReader::Editor), tempoMoves);
}

TEST(OutOfRange, EachTargetReportsItsOwnChanges) {
    CorvaneCore core;
    core.start();
    bool on = true;
    for (TempoTarget t : {TempoTarget::Lfo, TempoTarget::LeftLine, TempoTarget::RightLine}) {
        EXPECT_FALSE(core.takeOutOfRange(t, on));
        EXPECT_FALSE(on);
    }
    // At 120 BPM one cycle per 1/96 note is 48 Hz, past the fastest LFO.
    core.setParameter(kModLfoMode, 1.0f);
    core.setParameter(kModLfoDen, 12.0f / 13.0f);
    EXPECT_TRUE(core.takeOutOfRange(TempoTarget::Lfo, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(core.takeOutOfRange(TempoTarget::Lfo, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(core.takeOutOfRange(TempoTarget::LeftLine, on));
    EXPECT_FALSE(on);

    // Nine whole notes at 50 BPM are 43.2 s, past the longest delay.
    core.setParameter(kTempo, 0.0f);
    core.setParameter(kDlyRNum, 1.0f);
    core.setParameter(kDlyRMode, 1.0f);
    EXPECT_TRUE(core.takeOutOfRange(TempoTarget::RightLine, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(core.takeOutOfRange(TempoTarget::LeftLine, on));

    // Back in range: one more change each.
    core.setParameter(kModLfoDen, 0.0f);
    core.setParameter(kDlyRNum, 0.0f);
    EXPECT_TRUE(core.takeOutOfRange(TempoTarget::Lfo, on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(core.takeOutOfRange(TempoTarget::RightLine, on));
    EXPECT_FALSE(on);
}

// The meter as the interface sees it: the larger of the highest sample and
// the negated lowest, since the reader's own last reading.
TEST(InputPeaks, ReadersDoNotTakeEachOthersPeaks) {
    CorvaneCore core;
    core.start();
    core.resume(44100.0f, 1);  // a history of one sample: the meter sees each block at once
    float l = -1.0f, r = -1.0f;

    render(core, 0.5f, -0.75f);
    core.takeInputPeaks(PeakReader::Editor, l, r);
    EXPECT_EQ(l, 0.5f);
    EXPECT_EQ(r, 0.75f);

    render(core, 0.9f, 0.25f);
    core.takeInputPeaks(PeakReader::Editor, l, r);
    EXPECT_EQ(l, 0.9f);
    EXPECT_EQ(r, 0.25f);
    // The host's meter has not read yet: it sees both blocks.
    core.takeInputPeaks(PeakReader::Host, l, r);
    EXPECT_EQ(l, 0.9f);
    EXPECT_EQ(r, 0.75f);

    for (PeakReader reader : {PeakReader::Editor, PeakReader::Host}) {
        core.takeInputPeaks(reader, l, r);
        EXPECT_EQ(l, 0.0f);
        EXPECT_EQ(r, 0.0f);
    }
}

TEST(LinkedPairs, PairsAreMutualAndPansMirror) {
    int32_t pairs = 0;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const int32_t partner = linkPartner(i);
        if (partner < 0) continue;
        ++pairs;
        EXPECT_EQ(linkPartner(partner), i) << kParameters[i].name;
        EXPECT_NE(kParameters[i].name[3], kParameters[partner].name[3]) << "one left, one right";
        EXPECT_EQ(std::string(kParameters[i].name + 4), kParameters[partner].name + 4);
    }
    EXPECT_EQ(pairs, 18);
    EXPECT_EQ(linkPartner(kDlyLink), -1);
    EXPECT_EQ(linkPartner(kNumParams), -1);
    EXPECT_EQ(partnerValue(kDlyLFbPan, 0.25f), 0.75f);
    EXPECT_EQ(partnerValue(kDlyRFbPan, 0.0f), 1.0f);
    EXPECT_EQ(partnerValue(kDlyLTime, 0.25f), 0.25f);
}

}  // namespace
}  // namespace corvane
