// Nanoseconds per stereo frame of the anti-alias low-pass at 44100 Hz in
// blocks of 128 frames: one frame at a time, as the full loop runs it, and
// the block form, as the baseline and the AVX2 copies of the lean loop run it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/Clocked.h"
#include "engine/DelayEngine.h"
#include "bench/engine/PerFrame.h"

namespace corvane {
namespace {

constexpr int32_t kBlock = 128;

struct Noise {
    std::vector<float> left, right;
    Noise() : left(kBlock), right(kBlock) {
        uint32_t seed = 12345;
        for (int32_t i = 0; i < kBlock; ++i) {
            seed = seed * 1664525u + 1013904223u;
            left[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            right[i] = 0.5f * left[i];
        }
    }
};

// Kept out of line, one call a block, so that callgrind counts each form by
// its calls. The per-frame form runs on a copy the compiler can keep in
// registers, as the engine's loop does with its voice.
[[gnu::noinline]] void framesOneByOne(AntiAlias& filter, float* left, float* right) {
    AntiAlias local = filter;
    for (int32_t i = 0; i < kBlock; ++i) local.process(left[i], right[i]);
    filter = local;
}

[[gnu::noinline]] void framesAsBlock(AntiAlias& filter, float* left, float* right) {
    filter.process(left, right, kBlock);
}

[[gnu::noinline, gnu::flatten, CORVANE_WIDE_LANES]] void framesAsWideBlock(AntiAlias& filter, float* left,
                                                                             float* right) {
    filter.process(left, right, kBlock);
}

template <void (*form)(AntiAlias&, float*, float*)>
void run(benchmark::State& state) {
    AntiAlias filter;
    filter.design(44100.0f);
    filter.reset();
    const Noise input;
    Noise work;
    for (auto _ : state) {
        std::memcpy(work.left.data(), input.left.data(), sizeof(float) * kBlock);
        std::memcpy(work.right.data(), input.right.data(), sizeof(float) * kBlock);
        form(filter, work.left.data(), work.right.data());
        benchmark::DoNotOptimize(work.left.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, kBlock);
}

void AntiAliasPerFrame(benchmark::State& state) { run<framesOneByOne>(state); }
BENCHMARK(AntiAliasPerFrame);

void AntiAliasBlock(benchmark::State& state) { run<framesAsBlock>(state); }
BENCHMARK(AntiAliasBlock);

void AntiAliasBlockAvx2(benchmark::State& state) {
    if (!DelayEngine::hasWideVectors()) {
        state.SkipWithError("no AVX2");
        return;
    }
    run<framesAsWideBlock>(state);
}
BENCHMARK(AntiAliasBlockAvx2);

}  // namespace
}  // namespace corvane
