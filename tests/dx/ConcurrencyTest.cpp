// The media parameters reached at once from the host's automation thread,
// the streaming thread and the editor's thread.
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "tests/dx/MediaParamsFixture.h"

namespace corvane::dx::test {
namespace {

// The streaming thread runs samples through the change points while the
// host sends and flushes envelopes and sets values, and the editor reads,
// captures and writes; every value read stays inside its range.
TEST(Concurrency, EnvelopesChangeWhileSamplesAreEvaluated) {
    Params p;
    MediaParams* params = p.params;
    std::atomic<bool> done{false};
    std::atomic<int64_t> position{0};

    std::thread host([&] {
        std::mt19937 random(11);
        std::uniform_int_distribution<DWORD> index(0, kNumParams - 1);
        std::uniform_real_distribution<double> seconds(0.0, 0.05);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        while (!done) {
            const double now = position.load() / 44100.0;
            const double start = now + seconds(random);
            MP_ENVELOPE_SEGMENT s = segment(start, start + seconds(random), value(random), value(random),
                                            static_cast<MP_CURVE_TYPE>(1 << (index(random) % 5)));
            params->AddEnvelope(index(random) % 3 == 0 ? kAllParams : index(random), 1, &s);
            params->SetParam(index(random), value(random));
            if (index(random) == 0) params->FlushEnvelope(kAllParams, 0, static_cast<REFERENCE_TIME>(now * kSecond));
            std::this_thread::yield();
        }
    });
    std::thread editor([&] {
        bool inRange = true;
        while (!done) {
            DWORD indices[] = {kMainMix, kDlyLTime};
            MP_DATA values[] = {0.25f, 0.75f};
            params->BeginCapture(2, indices);
            params->ValuesChanged(2, indices, values);
            for (DWORD i = 0; i < kNumParams; ++i) {
                MP_DATA v = 0;
                params->GetParam(i, &v);
                inRange = inRange && v >= 0.0f && v <= paramInfo(static_cast<int32_t>(i)).mpdMaxValue;
            }
            params->EndCapture(2, indices);
            params->SetParam(kMeterLeft, 0.0f);
            std::this_thread::yield();
        }
        EXPECT_TRUE(inRange);
    });

    std::vector<int64_t> points;
    points.reserve(4096);
    float values[kNumMediaParams];
    bool inRange = true;
    for (int sample = 0; sample < 300; ++sample) {
        const int64_t start = position.load();
        ASSERT_EQ(params->getChangePoints(start, start + 512, points), S_OK);
        for (int64_t t : points) {
            ASSERT_EQ(params->updateValuesForSample(t), S_OK);
            params->currentValues(values);
            for (int32_t i = 0; i < kNumParams; ++i)
                inRange = inRange && values[i] >= 0.0f && values[i] <= paramInfo(i).mpdMaxValue;
        }
        params->SetParam(kMeterLeft, std::fmax(values[kMeterLeft], 0.5f));
        position.store(start + 512);
    }
    EXPECT_TRUE(inRange);
    done = true;
    host.join();
    editor.join();
}

}  // namespace
}  // namespace corvane::dx::test
