// The input meter: runs of any length measure what one tick per sample pair
// measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/InputMeter.h"

namespace corvane::test {
namespace {

void expectSameExtremes(const InputMeter::Cursor& a, const InputMeter::Cursor& b, int32_t run) {
    for (int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(a.largest[c], b.largest[c]) << "run " << run << " channel " << c;
        EXPECT_EQ(a.smallest[c], b.smallest[c]) << "run " << run << " channel " << c;
    }
    EXPECT_EQ(a.index, b.index) << run;
}

// Every run length up to a few rings, over a ring short enough that the runs
// wrap, with the extremes taken (as the user interface does) between runs;
// runs written into the ring in place where they fit there.
TEST(InputMeter, RunsOfAnyLengthMeasureAsOneTickPerSample) {
    constexpr int32_t kRing = 37;
    InputMeter byRun, byTick, inPlace;
    ASSERT_TRUE(byRun.allocate(kRing));
    ASSERT_TRUE(byTick.allocate(kRing));
    ASSERT_TRUE(inPlace.allocate(kRing));
    std::vector<float> left(200), right(200);
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    };
    for (int32_t run = 0; run <= 130; ++run) {
        for (int32_t i = 0; i < run; ++i) {
            // The loudest sample somewhere new in each run, on either side.
            left[i] = next() * (i == run / 3 ? 4.0f : 1.0f);
            right[i] = next() * (i == run - 1 ? 3.0f : 1.0f);
        }
        InputMeter::Cursor a = byRun.beginBlock(), b = byTick.beginBlock(), p = inPlace.beginBlock();
        a.run(left.data(), right.data(), run);
        for (int32_t i = 0; i < run; ++i) b.tick(left[i], right[i]);
        float* slots[2];
        if (p.measureInPlace(run, slots[0], slots[1])) {
            std::copy(left.begin(), left.begin() + run, slots[0]);
            std::copy(right.begin(), right.begin() + run, slots[1]);
            p.wroteInPlace(run);
        } else {
            p.run(left.data(), right.data(), run);
        }
        expectSameExtremes(a, b, run);
        expectSameExtremes(p, b, run);
        byRun.endBlock(a);
        byTick.endBlock(b);
        inPlace.endBlock(p);
        if (run % 5 == 0) {
            float l[3], r[3];
            byRun.takePeaks(l[0], r[0]);
            byTick.takePeaks(l[1], r[1]);
            inPlace.takePeaks(l[2], r[2]);
            EXPECT_EQ(l[0], l[1]);
            EXPECT_EQ(r[0], r[1]);
            EXPECT_EQ(l[2], l[1]);
            EXPECT_EQ(r[2], r[1]);
        }
    }
}

}  // namespace
}  // namespace corvane::test
