// How the filter cuts a media sample into runs at the change points, and
// which values each run is rendered with.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/dx/MediaParamsFixture.h"
#include "dx/SampleRuns.h"

namespace corvane::dx::test {
namespace {

constexpr DWORD kMainMix = 2;
constexpr DWORD kMainOut = 1;
constexpr DWORD kMainBypass = 43;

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

TEST_F(SampleRunsTest, EachRunTakesTheValuesOfThePointThatEndsIt) {
    // Main Mix jumps to 0.9 at 50 ms (sample 2205): the run that ends there
    // already has 0.9, and so has the rest of the sample after the point.
    add(kMainMix, {segment(0.05, 1.0, 0.9f, 0.9f, MP_CURVE_JUMP)});
    EXPECT_EQ(cut(2000, 500), (std::vector<CutRun>{{0, 205, 0.9f}, {205, 295, 0.9f}}));
    // A linear ramp from 0 at 0 s to 1 at 1 s: the run that ends at 882
    // and the one after it both have the value at 882, 0.02.
    add(kMainMix, {segment(0.0, 1.0, 0.0f, 1.0f)});
    const std::vector<CutRun> runs = cut(0, 1000);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].mainMix, 0.02f, 1e-6f);
    EXPECT_NEAR(runs[1].mainMix, 0.02f, 1e-6f);
}

// One run as the stream sees it: its first frame, the frame after its last,
// and the parameter's value it is rendered with.
struct StreamRun {
    int64_t start;
    int64_t end;
    float value;
};

void PrintTo(const StreamRun& run, std::ostream* out) {
    *out << "[" << run.start << ", " << run.end << ") " << run.value;
}

struct RunOrderCase {
    const char* name;
    int32_t sampleRate;
    DWORD parameter;
    MP_ENVELOPE_SEGMENT segment;
    std::vector<int32_t> samples;  // frames of the media samples from stream position 0 on
    std::vector<StreamRun> runs;
};

void PrintTo(const RunOrderCase& c, std::ostream* out) { *out << c.name; }

class RunOrder : public testing::TestWithParam<RunOrderCase>, public Params {};

TEST_P(RunOrder, RunsTakeTheValuesOfThePointsThatEndThem) {
    const RunOrderCase& c = GetParam();
    params->setSampleRate(c.sampleRate);
    add(c.parameter, {c.segment});
    SampleRuns runs(*params);
    std::vector<StreamRun> seen;
    int64_t position = 0;
    for (const int32_t frames : c.samples) {
        ASSERT_EQ(runs.cut(position, frames,
                           [&](int32_t offset, int32_t count) {
                               float values[kNumMediaParams];
                               params->currentValues(values);
                               seen.push_back({position + offset, position + offset + count, values[c.parameter]});
                               return S_OK;
                           }),
                  S_OK);
        position += frames;
    }
    ASSERT_EQ(seen.size(), c.runs.size()) << testing::PrintToString(seen);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].start, c.runs[i].start) << i;
        EXPECT_EQ(seen[i].end, c.runs[i].end) << i;
        EXPECT_NEAR(seen[i].value, c.runs[i].value, 1e-6f) << i;
    }
}

// At 44.1 kHz the change points lie every 882 frames (20 ms) and at the
// segments' ends converted to samples; the run that ends at a point has the
// values there, so a segment starts one run early and holds through the
// run that ends at its own end, which counts as inside it.
INSTANTIATE_TEST_SUITE_P(
    SampleRuns, RunOrder,
    testing::Values(
        // 50 ms is frame 2205, between grid points; 100 ms is frame 4410 on the grid.
        RunOrderCase{"JumpStartingOffTheGridEndingOnIt",
                     44100,
                     kMainBypass,
                     segment(0.05, 0.1, 1.0f, 0.0f, MP_CURVE_JUMP),
                     {6000},
                     {{0, 882, 0}, {882, 1764, 0}, {1764, 2205, 1}, {2205, 2646, 1}, {2646, 3528, 1},
                      {3528, 4410, 1}, {4410, 5292, 0}, {5292, 6000, 0}}},
        // 20 ms is the point at 882: the run before it, from frame 0, is on.
        RunOrderCase{"JumpStartingOnTheGridEndingOffIt",
                     44100,
                     kMainBypass,
                     segment(0.02, 0.05, 1.0f, 0.0f, MP_CURVE_JUMP),
                     {4000},
                     {{0, 882, 1}, {882, 1764, 1}, {1764, 2205, 1}, {2205, 2646, 0}, {2646, 3528, 0}, {3528, 4000, 0}}},
        // 75 ms is frame 3307.5: its point, 3308, lies past the end, so the
        // run that ends there is already off.
        RunOrderCase{"JumpEndingBetweenTwoFrames",
                     44100,
                     kMainBypass,
                     segment(0.02, 0.075, 1.0f, 0.0f, MP_CURVE_JUMP),
                     {4000},
                     {{0, 882, 1}, {882, 1764, 1}, {1764, 2646, 1}, {2646, 3308, 0}, {3308, 3528, 0}, {3528, 4000, 0}}},
        // Media samples that do not meet the points: a run never spans two
        // samples, the frames of a sample after its last point, and a whole
        // sample with no point in it, keep the values of the last point.
        RunOrderCase{"JumpAcrossMediaSamples",
                     44100,
                     kMainBypass,
                     segment(0.05, 0.1, 1.0f, 0.0f, MP_CURVE_JUMP),
                     {2000, 300, 100, 2100, 1500},
                     {{0, 882, 0}, {882, 1764, 0}, {1764, 2000, 0}, {2000, 2205, 1}, {2205, 2300, 1},
                      {2300, 2400, 1}, {2400, 2646, 1}, {2646, 3528, 1}, {3528, 4410, 1}, {4410, 4500, 1},
                      {4500, 5292, 0}, {5292, 6000, 0}}},
        // From 0.2 at 50 ms to 0.8 at 150 ms (frame 6615, off the grid):
        // before the segment Main Mix keeps its start value, 0.5.
        RunOrderCase{"LinearStartingAndEndingOffTheGrid",
                     44100,
                     kMainMix,
                     segment(0.05, 0.15, 0.2f, 0.8f),
                     {1700, 5500},
                     {{0, 882, 0.5f}, {882, 1700, 0.5f}, {1700, 1764, 0.5f}, {1764, 2205, 0.2f}, {2205, 2646, 0.26f},
                      {2646, 3528, 0.38f}, {3528, 4410, 0.5f}, {4410, 5292, 0.62f}, {5292, 6174, 0.74f},
                      {6174, 6615, 0.8f}, {6615, 7056, 0.8f}, {7056, 7200, 0.8f}}},
        // From 0 at 0 s: the first point is where the stream starts.
        RunOrderCase{"LinearStartingWhereTheStreamStarts",
                     44100,
                     kMainMix,
                     segment(0.0, 1.0, 0.0f, 1.0f),
                     {1000, 900},
                     {{0, 882, 0.02f}, {882, 1000, 0.02f}, {1000, 1764, 0.04f}, {1764, 1900, 0.04f}}},
        // At 96 kHz the grid is 1920 frames and 31.6 ms is frame 3033.6,
        // whose start is placed on frame 3033.
        RunOrderCase{"JumpAt96kHz",
                     96000,
                     kMainBypass,
                     segment(0.0316, 0.04, 1.0f, 0.0f, MP_CURVE_JUMP),
                     {6000},
                     {{0, 1920, 0}, {1920, 3033, 1}, {3033, 3840, 1}, {3840, 5760, 0}, {5760, 6000, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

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
