// Envelopes: the curves, the held and following states, how added segments
// are placed, kept and dropped, and where a sample is cut into runs.
#include <algorithm>
#include <cstdint>

#include "tests/dx/MediaParamsFixture.h"

namespace corvane::dx::test {
namespace {

constexpr int64_t kPeriod = 882;  // 20 ms at 44.1 kHz

class EnvelopeTest : public MediaParamsTest {
protected:
    // The change points in [start, end) that are not on the 20 ms grid:
    // the segment boundaries that lie off it.
    std::vector<int64_t> boundaries(int64_t start = 0, int64_t end = 1000000) {
        std::vector<int64_t> points;
        EXPECT_EQ(params->getChangePoints(start, end, points), S_OK);
        points.erase(std::remove_if(points.begin(), points.end(), [](int64_t p) { return p % kPeriod == 0; }),
                     points.end());
        return points;
    }
};

// A segment between two sample positions at 44.1 kHz; the times lie a
// quarter sample in, so that each boundary falls squarely on its sample.
MP_ENVELOPE_SEGMENT span(int64_t from, int64_t to, float valueFrom = 0, float valueTo = 1) {
    const auto time = [](int64_t n) { return static_cast<REFERENCE_TIME>((n + 0.25) * kSecond / 44100.0); };
    return {time(from), time(to), valueFrom, valueTo, MP_CURVE_LINEAR, 0};
}

struct CurveCase {
    MP_CURVE_TYPE curve;
    float from, to;
    double seconds;  // within a segment from 1 s to 2 s
    float expected;
};

TEST_F(EnvelopeTest, CurvesGiveTheirShapes) {
    const CurveCase cases[] = {
        {MP_CURVE_LINEAR, 0, 1, 1.5, 0.5f},     {MP_CURVE_LINEAR, 0, 1, 1.25, 0.25f},
        {MP_CURVE_SINE, 0.2f, 0.6f, 1.0, 0.2f}, {MP_CURVE_SINE, 0.2f, 0.6f, 1.5, 0.4f},
        {MP_CURVE_SINE, 0.2f, 0.6f, 2.0, 0.6f}, {MP_CURVE_SINE, 0, 1, 1.25, 0.14644661f},
        {MP_CURVE_SQUARE, 0, 1, 1.5, 0.25f},    {MP_CURVE_INVSQUARE, 0, 1, 1.5, 0.75f},
        {MP_CURVE_JUMP, 0.2f, 0.9f, 1.5, 0.2f}, {MP_CURVE_JUMP, 0.2f, 0.9f, 2.0, 0.2f},
        {MP_CURVE_JUMP, 0.2f, 0.9f, 2.5, 0.9f},  // past the last segment: its end value
        {MP_CURVE_LINEAR, 0, 1, 7.0, 1.0f},     {static_cast<MP_CURVE_TYPE>(3), 0, 1, 1.5, 0.5f},  // unknown: sine
    };
    for (const CurveCase& c : cases) {
        params->FlushEnvelope(kMainMix, INT64_MIN, INT64_MAX);
        add(kMainMix, {segment(1, 2, c.from, c.to, c.curve)});
        at(1);  // the segment takes over at its start
        at(c.seconds);
        EXPECT_NEAR(get(kMainMix), c.expected, 1e-6) << c.curve << " at " << c.seconds;
    }
}

TEST_F(EnvelopeTest, SegmentValuesTakeTheParametersKind) {
    add(kDlyLFbInv, {segment(1, 2, 0.3f, 0.6f)});  // a switch: 0 to 1
    add(kFltType, {segment(1, 2, 0.4f, 1.6f)});    // whole steps: 0 to 2
    at(1.5);
    EXPECT_FLOAT_EQ(get(kDlyLFbInv), 0.5f);
    EXPECT_FLOAT_EQ(get(kFltType), 1.0f);
    at(3);
    EXPECT_EQ(get(kDlyLFbInv), 1.0f);
    EXPECT_EQ(get(kFltType), 2.0f);
}

TEST_F(EnvelopeTest, ZeroLengthSegmentGivesItsEndValue) {
    add(kMainMix, {segment(1, 1, 0.1f, 0.9f)});
    at(1);
    EXPECT_EQ(get(kMainMix), 0.9f);
}

TEST_F(EnvelopeTest, SetValueHoldsUntilTheEnvelopeReachesASegment) {
    add(kMainMix, {segment(1, 2, 0, 1)});
    params->SetParam(kMainMix, 0.3f);
    at(0.5);  // before every segment
    EXPECT_EQ(get(kMainMix), 0.3f);
    at(1.5);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.5f);
    params->SetParam(kMainMix, 0.3f);
    at(2.5);  // past the end: the value set stays
    EXPECT_EQ(get(kMainMix), 0.3f);
}

TEST_F(EnvelopeTest, FlushKeepsTheLastValueAndSetParamWorksAgain) {
    add(kMainMix, {segment(0, 1, 0, 1)});
    at(0.5);
    ASSERT_EQ(params->FlushEnvelope(kMainMix, INT64_MIN, INT64_MAX), S_OK);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.5f);
    std::vector<int64_t> points;
    params->getChangePoints(0, 100000, points);
    EXPECT_TRUE(points.empty());
    params->SetParam(kMainMix, 0.8f);
    at(0.7);
    EXPECT_EQ(get(kMainMix), 0.8f);
}

TEST_F(EnvelopeTest, FlushRemovesOnlyOverlappingSegments) {
    struct Case {
        double start, end;
        size_t kept;  // boundaries left of the segment 1.01 s .. 1.03 s
    };
    const Case cases[] = {{0, 1.01, 2}, {1.03, 5, 2}, {1.02, 1.021, 0}, {0, 9, 0}, {1.0, 1.015, 0}};
    for (const Case& c : cases) {
        params->FlushEnvelope(kAllParams, INT64_MIN, INT64_MAX);
        add(kMainMix, {segment(1.01, 1.03, 0, 1)});
        ASSERT_EQ(params->FlushEnvelope(kMainMix, static_cast<REFERENCE_TIME>(c.start * kSecond),
                                        static_cast<REFERENCE_TIME>(c.end * kSecond)),
                  S_OK);
        EXPECT_EQ(boundaries().size(), c.kept) << c.start << ".." << c.end;
    }
}

TEST_F(EnvelopeTest, EnvelopeForAllReachesTheFiftyAndNotTheMeters) {
    add(kAllParams, {segment(0, 1, 0, 1)});
    at(0.5);
    for (DWORD i : {0u, 2u, 42u}) EXPECT_FLOAT_EQ(get(i), 0.5f) << i;
    EXPECT_EQ(get(kMeterLeft), 0.0f);
    EXPECT_EQ(get(kMeterRight), 0.0f);
    ASSERT_EQ(params->FlushEnvelope(kAllParams, INT64_MIN, INT64_MAX), S_OK);
    EXPECT_TRUE(boundaries().empty());
}

TEST_F(EnvelopeTest, ASegmentStartingInsideASampleBeginsAtThatSample) {
    // 1000 units (0.1 ms) lie inside sample 4 at 44.1 kHz (4.41 samples).
    MP_ENVELOPE_SEGMENT s{1000, 1000 + kSecond, 0.2f, 0.9f, MP_CURVE_LINEAR, 0};
    ASSERT_EQ(params->AddEnvelope(kMainMix, 1, &s), S_OK);
    params->updateValuesForSample(4);
    EXPECT_FLOAT_EQ(get(kMainMix), 0.2f);
}

TEST_F(EnvelopeTest, TheSameSegmentIsKeptOnce) {
    const MP_ENVELOPE_SEGMENT s = span(1000, 2000);
    add(kMainMix, {s, s});
    add(kMainMix, {s});
    EXPECT_EQ(boundaries(), (std::vector<int64_t>{1000, 2000}));
}

TEST_F(EnvelopeTest, NewSegmentsReplaceThoseStartingBeforeThem) {
    add(kMainMix, {span(1000, 2000), span(2000, 4000), span(6000, 7000)});
    add(kMainMix, {span(3000, 5000)});  // starts inside the second; the third lies ahead
    EXPECT_EQ(boundaries(), (std::vector<int64_t>{3000, 5000, 6000, 7000}));
}

TEST_F(EnvelopeTest, ANewSegmentReplacesAnOldOneWithTheSameStart) {
    add(kMainMix, {span(3000, 4000, 0, 1)});
    add(kMainMix, {span(3000, 3500, 0.5f, 0.5f)});
    params->updateValuesForSample(3200);
    EXPECT_EQ(get(kMainMix), 0.5f);
    EXPECT_EQ(boundaries(), (std::vector<int64_t>{3000, 3500}));
}

TEST_F(EnvelopeTest, AnEarlierSegmentKeepsTheOnesAhead) {
    add(kMainMix, {span(7000, 8000)});
    add(kMainMix, {span(1000, 2000)});
    EXPECT_EQ(boundaries(), (std::vector<int64_t>{1000, 2000, 7000, 8000}));
}

TEST_F(EnvelopeTest, SegmentsSentOutOfOrderAreSorted) {
    add(kMainMix, {span(4000, 5000, 0.4f, 0.6f), span(7000, 8000), span(1000, 2000, 0.1f, 0.3f)});
    EXPECT_EQ(boundaries(), (std::vector<int64_t>{1000, 2000, 4000, 5000, 7000, 8000}));
    params->updateValuesForSample(1500);
    EXPECT_NEAR(get(kMainMix), 0.2f, 1e-3);
    params->updateValuesForSample(4500);
    EXPECT_NEAR(get(kMainMix), 0.5f, 1e-3);
}

TEST_F(EnvelopeTest, ChangePointsFollowTheGridAndTheBoundaries) {
    std::vector<int64_t> points{1, 2, 3};
    params->getChangePoints(0, 44100, points);
    EXPECT_TRUE(points.empty());  // no segments: the whole sample is one run

    add(kMainMix, {segment(0.25, 0.5, 0, 1)});  // samples 11025 and 22050
    params->getChangePoints(10000, 23000, points);
    std::vector<int64_t> expected{11025, 22050};
    for (int64_t t = 12 * kPeriod; t < 23000; t += kPeriod) expected.push_back(t);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points, expected);
    EXPECT_EQ(std::count(points.begin(), points.end(), 22050), 2);  // on the grid and a boundary

    params->getChangePoints(-1000, 10, points);
    EXPECT_EQ(points, (std::vector<int64_t>{-882, 0}));
}

TEST_F(EnvelopeTest, BoundariesOfASampleAmongManySegments) {
    struct Case {
        std::vector<MP_ENVELOPE_SEGMENT> segments;
        int64_t start, end;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {{span(1000, 2000), span(3000, 4000), span(5000, 6000)}, 2500, 5500, {3000, 4000, 5000}},
        {{span(1000, 2000), span(3000, 4000), span(5000, 6000)}, 2000, 3000, {2000}},
        {{span(1000, 9000), span(3000, 4000), span(5000, 6000)}, 6001, 9001, {9000}},  // a long one ends late
        {{span(1000, 2000), span(3000, 1500), span(5000, 6000)}, 1200, 4000, {1500, 2000, 3000}},  // one runs backwards
        {{span(1000, 2000), span(7000, 3500), span(8000, 9000)}, 2500, 4000, {3500}},
    };
    for (const Case& c : cases) {
        params->FlushEnvelope(kMainMix, INT64_MIN, INT64_MAX);
        add(kMainMix, c.segments);
        EXPECT_EQ(boundaries(c.start, c.end), c.expected) << c.start << ".." << c.end;
    }
}

TEST_F(EnvelopeTest, GridFollowsTheSampleRate) {
    params->setSampleRate(48000);
    add(kMainMix, {segment(5, 6, 0, 1)});
    std::vector<int64_t> points;
    params->getChangePoints(0, 2000, points);
    EXPECT_EQ(points, (std::vector<int64_t>{0, 960, 1920}));
    params->setSampleRate(0);  // ignored
    params->getChangePoints(0, 2000, points);
    EXPECT_EQ(points, (std::vector<int64_t>{0, 960, 1920}));
}

}  // namespace
}  // namespace corvane::dx::test
