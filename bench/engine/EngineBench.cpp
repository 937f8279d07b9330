// Nanoseconds per stereo frame at 44100 Hz in blocks of 512, for the plain
// delay, the default settings, every stage at once (with the clock modulated
// and at rest) and each factory program, with a copy loop as the yardstick
// of the same run; the plain delay and the default settings also in blocks
// of 32, as hosts run them for live playing; the main cases also through the
// reference engine, the plain code that processors without a fast path
// would run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/DelayEngine.h"
#include "bench/engine/PerFrame.h"
#include "params/Programs.h"
#include "engine/reference/ReferenceEngine.h"

namespace corvane {
namespace {

constexpr int32_t kBlock = 512;

struct Signal {
    std::vector<float> left, right, outLeft, outRight;
    Signal() : left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock) {
        for (int32_t i = 0; i < kBlock; ++i) {
            left[i] = 0.5f * std::sin(0.031f * i);
            right[i] = 0.5f * std::sin(0.017f * i + 1.0f);
        }
    }
};

template <typename Engine>
void runEngine(benchmark::State& state, Engine& engine, int32_t frames = kBlock) {
    engine.resume(44100.0f, 1024);
    Signal s;
    const float* in[2] = {s.left.data(), s.right.data()};
    float* out[2] = {s.outLeft.data(), s.outRight.data()};
    for (int i = 0; i < 200 * kBlock / frames; ++i) engine.processReplacing(in, out, frames);
    for (auto _ : state) {
        engine.processReplacing(in, out, frames);
        benchmark::DoNotOptimize(s.outLeft.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, frames);
}

void CopyLoop(benchmark::State& state) {
    Signal s;
    for (auto _ : state) {
        for (int32_t i = 0; i < kBlock; ++i) {
            s.outLeft[i] = s.left[i];
            s.outRight[i] = s.right[i];
        }
        benchmark::DoNotOptimize(s.outLeft.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, kBlock);
}
BENCHMARK(CopyLoop);

// The main cases with the widest vectors the processor has (avx2:1) and
// with the x86-64 baseline (avx2:0).
bool wideFor(benchmark::State& state) {
    const bool wide = state.range(0) != 0 && DelayEngine::hasWideVectors();
    state.SetLabel(wide ? "AVX2" : "baseline");
    return wide;
}

template <typename Engine>
void basicDelay(Engine& engine) {
    engine.setParameter(kVcoOn, 0.0f);
    engine.setParameter(kDlyLFb, 0.5f);
    engine.setParameter(kDlyRFb, 0.5f);
}

template <typename Engine>
void everyStage(Engine& engine) {
    for (auto [index, value] : {std::pair{kVcoOn, 1.0f}, {kModOn, 1.0f}, {kModSource, 0.4f}, {kVcoMod, 0.7f},
                                {kFltOn, 1.0f}, {kFltMode, 0.5f}, {kFltMod, 0.8f}, {kFltRes, 0.4f},
                                {kDrvOn, 1.0f}, {kDrvGain, 0.4f}, {kRvbOn, 1.0f}, {kRvbType, 1.0f},
                                {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}})
        engine.setParameter(index, value);
}

void BasicDelay(benchmark::State& state) {
    DelayEngine engine({}, wideFor(state));
    basicDelay(engine);
    runEngine(state, engine);
}
BENCHMARK(BasicDelay)->ArgName("avx2")->Arg(1)->Arg(0);

void SmallBlocks(benchmark::State& state) {
    DelayEngine engine;
    const bool plain = state.range(0) == 0;
    state.SetLabel(plain ? "plain delay, blocks of 32" : "default program, blocks of 32");
    if (plain) {
        engine.setParameter(kVcoOn, 0.0f);
        engine.setParameter(kDlyLFb, 0.5f);
        engine.setParameter(kDlyRFb, 0.5f);
    }
    runEngine(state, engine, 32);
}
BENCHMARK(SmallBlocks)->ArgName("default")->Arg(0)->Arg(1);

void DefaultProgram(benchmark::State& state) {
    DelayEngine engine({}, wideFor(state));
    runEngine(state, engine);
}
BENCHMARK(DefaultProgram)->ArgName("avx2")->Arg(1)->Arg(0);

void EveryStage(benchmark::State& state) {
    DelayEngine engine({}, wideFor(state));
    everyStage(engine);
    runEngine(state, engine);
}
BENCHMARK(EveryStage)->ArgName("avx2")->Arg(1)->Arg(0);

// Every stage on with the clock at rest: no modulation depth, so nothing
// moves the clock or the cutoff from sample to sample.
void EveryStageAtRest(benchmark::State& state) {
    DelayEngine engine({}, wideFor(state));
    for (auto [index, value] : {std::pair{kFltOn, 1.0f}, {kDrvOn, 1.0f}, {kModOn, 1.0f}, {kVcoOn, 1.0f},
                                {kRvbOn, 1.0f}, {kRvbType, 1.0f}, {kFltMode, 0.5f}, {kDlyLFb, 0.8f}})
        engine.setParameter(index, value);
    runEngine(state, engine);
}
BENCHMARK(EveryStageAtRest)->ArgName("avx2")->Arg(1)->Arg(0);

void FactoryProgram(benchmark::State& state) {
    DelayEngine engine;
    const OrvoProgram program = factoryProgram(static_cast<int32_t>(state.range(0)));
    state.SetLabel(program.name);
    for (int32_t i = 0; i < kNumParams; ++i) engine.setParameter(i, program.values[i]);
    runEngine(state, engine);
}
BENCHMARK(FactoryProgram)->DenseRange(0, kNumFactoryPrograms - 1);

// The reference engine: the plain delay, the default settings, every stage.
void Reference(benchmark::State& state) {
    ReferenceEngine engine;
    const int64_t setting = state.range(0);
    state.SetLabel(setting == 0 ? "plain delay" : setting == 1 ? "default program" : "every stage");
    if (setting == 0) basicDelay(engine);
    if (setting == 2) everyStage(engine);
    runEngine(state, engine);
}
BENCHMARK(Reference)->ArgName("setting")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
