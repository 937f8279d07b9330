// Nanoseconds per stereo frame of the reverb alone at 44100 Hz in blocks of
// 512, for each type.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Reverb.h"
#include "bench/engine/PerFrame.h"

namespace corvane {
namespace {

constexpr int32_t kBlock = 512;
constexpr float kAmount = 0.5f;

// A reverb of the type with its lines filled, and one block of input that
// every iteration copies in (a small fixed cost) and processes in place.
struct Setup {
    Reverb reverb;
    std::vector<float> inLeft, inRight, left, right;
    explicit Setup(ReverbType type) : inLeft(kBlock), inRight(kBlock), left(kBlock), right(kBlock) {
        reverb.allocate(Reverb::maskForRate(44100.0f));
        reverb.configure(type, 0.3f, 44100.0f);
        for (int32_t i = 0; i < kBlock; ++i) {
            inLeft[i] = 0.5f * std::sin(0.031f * i);
            inRight[i] = 0.5f * std::sin(0.017f * i + 1.0f);
        }
        for (int i = 0; i < 200; ++i) {
            refill();
            reverb.process(left.data(), right.data(), kBlock, kAmount);
        }
    }
    void refill() {
        left = inLeft;
        right = inRight;
    }
};

void ReverbBlock(benchmark::State& state, ReverbType type) {
    Setup s(type);
    for (auto _ : state) {
        s.refill();
        s.reverb.process(s.left.data(), s.right.data(), kBlock, kAmount);
        benchmark::DoNotOptimize(s.left.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, kBlock);
}

BENCHMARK_CAPTURE(ReverbBlock, Spring, ReverbType::Spring);
BENCHMARK_CAPTURE(ReverbBlock, Plate, ReverbType::Plate);

}  // namespace
}  // namespace corvane
