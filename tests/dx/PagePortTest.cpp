// The page's port on a real media-parameter object: what it reads, what
// reaches the host's capture callback, and the units at its edge.
#include <gtest/gtest.h>

#include "tests/dx/MediaParamsFixture.h"
#include "dx/page/PagePort.h"
#include "tests/dx/RecordingHost.h"

namespace corvane::dx::test {
namespace {

class PagePortTest : public ::testing::Test, public Params {
protected:
    PagePortTest() {
        params->SetCaptureCallback(&host);
        set(kDlyLink, 0.0f);  // each channel reads its own values
        port.setObjects(params, params);
    }
    ~PagePortTest() override { params->SetCaptureCallback(nullptr); }
    void set(int32_t index, float value) { params->SetParam(static_cast<DWORD>(index), value); }

    RecordingHost host;
    PagePort port;
};

TEST_F(PagePortTest, ReadsAndWritesTheCoresValuesInThePublishedUnitsOfTheFilter) {
    struct Case {
        int32_t index;
        float published, normalised;
    };
    const Case cases[] = {
        {kDlyLDen, 12.0f, 12.0f / 13.0f}, {kDlyLDen, 13.0f, 1.0f},  // past the table, as it came
        {kDlyRNum, 3.0f, 0.75f},          {kModLfoWave, 4.0f, 1.0f},
        {kDlyLRange, 2.0f, 1.0f},         {kDlyLMode, 1.0f, 1.0f},
        {kMainMix, 0.3f, 0.3f},           {kTempo, 0.35f, 0.35f},
    };
    for (const Case& c : cases) {
        set(c.index, c.published);
        EXPECT_FLOAT_EQ(port.getParameter(c.index), c.normalised) << c.index;
        port.setParameterAutomated(c.index, c.normalised);
        char sent[32];
        std::snprintf(sent, sizeof sent, "v%d=%g", c.index, c.published);
        EXPECT_EQ(host.take(), sent);
    }
}

TEST_F(PagePortTest, EditsBracketTheChangesAndAQuietSetBypassesTheHost) {
    port.beginEdit(kDlyLTime);
    port.setParameterAutomated(kDlyLTime, 0.25f);
    port.endEdit(kDlyLTime);
    EXPECT_EQ(host.take(), "b37 v37=0.25 e37");
    EXPECT_EQ(get(kDlyLTime), 0.25f);  // the filter applied it
    port.setParameterQuietly(kDlyLink, 1.0f);
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(get(kDlyLink), 1.0f);
}

TEST_F(PagePortTest, PeaksAreTakenFromTheMeterSlotsWhichStartAgain) {
    set(kMeterLeft, 0.5f);
    set(kMeterRight, 0.25f);
    float left = 0.0f, right = 0.0f;
    port.takeInputPeaks(left, right);
    EXPECT_EQ(left, 0.5f);
    EXPECT_EQ(right, 0.25f);
    EXPECT_EQ(get(kMeterLeft), 0.0f);
    EXPECT_EQ(get(kMeterRight), 0.0f);
    EXPECT_EQ(host.take(), "") << "the meters are not automation";
}

TEST_F(PagePortTest, EveryParameterReadsAsChangedOnEveryCall) {
    const uint64_t all = (uint64_t{1} << kNumParams) - 1;
    EXPECT_EQ(port.takeChangedParameters(), all);
    EXPECT_EQ(port.takeChangedParameters(), all);
}

TEST_F(PagePortTest, DelayTimesComeFromEachLinesRangeAndTime) {
    set(kDlyLRange, 0.0f);
    set(kDlyLTime, 0.5f);
    set(kDlyRRange, 2.0f);
    set(kDlyRTime, 0.5f);
    EXPECT_FLOAT_EQ(port.delayTimeMs(0), 50.0f);
    EXPECT_FLOAT_EQ(port.delayTimeMs(1), 2500.0f);
}

// The filter tells of no clamping: the port judges the note values it
// reads and reports each change of the judgement once.
TEST_F(PagePortTest, NoteValuesPastTheUnitsReachAreOutOfRangeOnEachChange) {
    bool on = false;
    set(kTempo, 0.0f);  // 50 beats per minute: 9:1 is 43200 ms
    set(kDlyLNum, 4.0f);
    set(kDlyLDen, 0.0f);
    EXPECT_TRUE(port.takeOutOfRange(TempoTarget::LeftLine, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(port.takeOutOfRange(TempoTarget::LeftLine, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(port.takeOutOfRange(TempoTarget::RightLine, on)) << "1:1 at 50 is 4800 ms";
    EXPECT_FALSE(on);
    set(kDlyLDen, 12.0f);  // 9:96, 450 ms
    EXPECT_TRUE(port.takeOutOfRange(TempoTarget::LeftLine, on));
    EXPECT_FALSE(on);
    set(kTempo, 1.0f);  // 250 beats per minute: the LFO's 1:96 is 100 Hz
    set(kModLfoDen, 12.0f);
    EXPECT_TRUE(port.takeOutOfRange(TempoTarget::Lfo, on));
    EXPECT_TRUE(on);
}

TEST_F(PagePortTest, WithoutTheObjectsNothingIsReadOrSent) {
    PagePort waiting;
    set(kMainIn, 0.9f);
    set(kMeterLeft, 1.0f);
    EXPECT_EQ(waiting.getParameter(kMainIn), 0.0f);
    EXPECT_EQ(waiting.takeChangedParameters(), 0u);
    waiting.beginEdit(kMainIn);
    waiting.setParameterAutomated(kMainIn, 0.5f);
    waiting.endEdit(kMainIn);
    float left = 0.0f, right = 0.0f;
    waiting.takeInputPeaks(left, right);
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(get(kMeterLeft), 1.0f);
    // Media parameters without a capture callback: read, but never written.
    PagePort readOnly;
    readOnly.setObjects(params, nullptr);
    EXPECT_FLOAT_EQ(readOnly.getParameter(kMainIn), 0.9f);
    readOnly.setParameterAutomated(kMainIn, 0.5f);
    EXPECT_EQ(get(kMainIn), 0.9f);
}

}  // namespace
}  // namespace corvane::dx::test
