// The page form's note values, from the values a port holds: the tempo in
// its 0.1 BPM steps, where a delay's note value lies in the three ranges,
// and when a note value lies past what the unit can produce.
#include <gtest/gtest.h>

#include "panel/PageNotes.h"
#include "tests/panel/RecordingPort.h"

namespace corvane::test {
namespace {

struct Port : RecordingPort {
    void delayNote(int32_t numeratorStep, int32_t denominatorStep) {
        values[kDlyLNum] = static_cast<float>(numeratorStep) / 4.0f;
        values[kDlyLDen] = static_cast<float>(denominatorStep) / 13.0f;
    }
};

TEST(PageNotes, TheTempoIsTakenInStepsOfATenthOfABeat) {
    Port port;
    const std::pair<float, float> cases[] = {{0.35f, 120.0f}, {0.35024f, 120.0f}, {0.35026f, 120.1f}, {0.0f, 50.0f}};
    for (const auto& [tempo, bpm] : cases) {
        port.values[kTempo] = tempo;
        EXPECT_NEAR(pageTempoBpm(port), bpm, 1e-3f) << tempo;
    }
}

TEST(PageNotes, ADelaysNoteValueTakesTheShortestRangeThatHoldsIt) {
    struct Case {
        const char* what;
        float tempo;
        int32_t numeratorStep, denominatorStep;
        float ms;
        NotePosition at;
        bool overRange;
    };
    const Case cases[] = {
        {"1:4 at 120 BPM", 0.35f, 0, 3, 500.0f, {1, 0.5f}, false},
        {"1:16 at 150 BPM fills the short range", 0.5f, 0, 7, 100.0f, {0, 1.0f}, false},
        {"1:2 at 120 BPM fills the middle one", 0.35f, 0, 1, 1000.0f, {1, 1.0f}, false},
        {"1:3 at 120 BPM in thousandths", 0.35f, 0, 2, 666.6667f, {1, 0.667f}, false},
        {"5:2 at 120 BPM is the longest delay", 0.35f, 2, 1, 5000.0f, {2, 1.0f}, false},
        {"9:1 at 50 BPM is clamped", 0.0f, 4, 0, 43200.0f, {2, 1.0f}, true},
        {"step 13 reads as 1:96", 0.35f, 0, 13, 240000.0f / (96.0f * 120.0f), {0, 0.208f}, false},
    };
    for (const Case& c : cases) {
        Port port;
        port.values[kTempo] = c.tempo;
        port.delayNote(c.numeratorStep, c.denominatorStep);
        EXPECT_NEAR(noteDelayMs(port, 0), c.ms, 1e-2f) << c.what;
        const NotePosition at = noteDelayPosition(port, 0);
        EXPECT_EQ(at.rangeStep, c.at.rangeStep) << c.what;
        EXPECT_FLOAT_EQ(at.time, c.at.time) << c.what;
        EXPECT_EQ(noteDelayOverRange(port, 0), c.overRange) << c.what;
        EXPECT_EQ(noteDelayOverRange(port, 1), false) << c.what << ": the right delay keeps its own note";
    }
}

TEST(PageNotes, TheLfosNoteValueIsItsRateValueAndPastFifteenHertzOverRange) {
    Port port;
    port.values[kTempo] = 0.35f;
    port.values[kModLfoNum] = 0.0f;
    port.values[kModLfoDen] = 3.0f / 13.0f;  // 1:4 at 120 BPM, 2 Hz
    EXPECT_NEAR(noteLfoValue(port), std::log(3.0f) / std::log(16.0f), 1e-5f);
    EXPECT_FALSE(noteLfoOverRange(port));
    EXPECT_EQ(lfoNoteRatio(port).denominator, 4);
    port.values[kTempo] = 1.0f;
    port.values[kModLfoDen] = 12.0f / 13.0f;  // 1:96 at 250 BPM, 100 Hz
    EXPECT_GT(noteLfoValue(port), 1.0f);
    EXPECT_TRUE(noteLfoOverRange(port));
}

TEST(PageNotes, RatiosComeFromEachSectionsOwnTable) {
    Port port;
    port.values[kDlyRNum] = 1.0f;
    port.values[kDlyRDen] = 12.0f / 13.0f;
    port.values[kModLfoNum] = 1.0f;
    EXPECT_EQ(delayNoteRatio(port, 1).numerator, 9);
    EXPECT_EQ(delayNoteRatio(port, 1).denominator, 96);
    EXPECT_EQ(lfoNoteRatio(port).numerator, 8);
    EXPECT_EQ(delayNoteRatio(port, 0).numerator, 1);
}

}  // namespace
}  // namespace corvane::test
