// How the filter cuts a media sample into runs at the change points, and
// which values each run is rendered with.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MediaParamsFixture.h"
#include "SampleRuns.h"

namespace corvane::dx::test {
namespace {

constexpr DWORD kMainMix = 2;
constexpr DWORD kMainOut = 1;

struct CutRun {
    int32_t offset;
    int32_t frames;
    float mainMix;  // the value the run starts with
    bool operator==(const CutRun& other) const {
        return offset == other.offset && frames == other.frames && mainMix == other.mainMix;
    }
};

class SampleRunsTest : public MediaParamsTest {
protected:
    std::vector<CutRun> cut(int64_t position, int32_t frames, HRESULT* result = nullptr) {
        SampleRuns runs(*params);
        std::vector<CutRun> seen;
        const HRESULT hr = runs.cut(position, frames, [&](int32_t offset, int32_t count) {
            float values[kNumMediaParams];
            params->currentValues(values);
            seen.push_back({offset, count, values[kMainMix]});
            return S_OK;
        });
        if (result) *result = hr;
        return seen;
    }
};

TEST_F(SampleRunsTest, WithoutSegmentsASampleOfAnySizeIsOneRun) {
    for (const int32_t frames : {1, 882, 5000, 100000}) {
        EXPECT_EQ(cut(123, frames), (std::vector<CutRun>{{0, frames, 0.5f}})) << frames;
    }
    EXPECT_TRUE(cut(0, 0).empty());
}

TEST_F(SampleRunsTest, SegmentsCutAtEveryUpdatePeriodAndAtSegmentBoundaries) {
    // A segment of another parameter far ahead: only the 20 ms grid (882 frames at 44.1 kHz) cuts.
    add(kMainOut, {segment(10.0, 11.0, 0.0f, 1.0f)});
    EXPECT_EQ(cut(800, 2000),
              (std::vector<CutRun>{{0, 82, 0.5f}, {82, 882, 0.5f}, {964, 882, 0.5f}, {1846, 154, 0.5f}}));
    // A start at 50 ms is sample 2205, between two grid points.
    add(kMainOut, {segment(0.05, 0.5, 0.0f, 1.0f)});
    EXPECT_EQ(cut(2000, 500), (std::vector<CutRun>{{0, 205, 0.5f}, {205, 295, 0.5f}}));
    // A start on the grid (20 ms = 882) gives the point twice, yet no empty run.
    add(kMainOut, {segment(0.02, 0.5, 0.0f, 1.0f)});
    EXPECT_EQ(cut(0, 1000), (std::vector<CutRun>{{0, 882, 0.5f}, {882, 118, 0.5f}}));
}

TEST_F(SampleRunsTest, EachRunTakesTheValuesAtItsOwnStartNotAtItsEnd) {
    // Main Mix jumps to 0.9 at 50 ms (sample 2205): the run before keeps 0.5.
    add(kMainMix, {segment(0.05, 1.0, 0.9f, 0.9f, MP_CURVE_JUMP)});
    EXPECT_EQ(cut(2000, 500), (std::vector<CutRun>{{0, 205, 0.5f}, {205, 295, 0.9f}}));
    // A linear ramp from 0 at 0 s to 1 at 1 s: the run at 882 starts with 0.02.
    add(kMainMix, {segment(0.0, 1.0, 0.0f, 1.0f)});
    const std::vector<CutRun> runs = cut(0, 1000);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].mainMix, 0.0f, 1e-6f);
    EXPECT_NEAR(runs[1].mainMix, 0.02f, 1e-6f);
}

TEST_F(SampleRunsTest, AFailedRunEndsTheSample) {
    add(kMainOut, {segment(10.0, 11.0, 0.0f, 1.0f)});
    SampleRuns runs(*params);
    int calls = 0;
    const HRESULT hr = runs.cut(0, 3000, [&](int32_t, int32_t) {
        ++calls;
        return E_FAIL;
    });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace corvane::dx::test
