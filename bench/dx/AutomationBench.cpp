// What the media parameters cost the streaming thread per stereo frame, for
// media samples of 1024 frames at 44100 Hz: finding the change points,
// evaluating the envelopes there and reading the values for each run. The
// default program's rendering in blocks of the same size is the yardstick.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/DelayEngine.h"
#include "dx/MediaParams.h"
#include "bench/engine/PerFrame.h"

namespace corvane::dx {
namespace {

constexpr int32_t kSampleFrames = 1024;
constexpr int64_t kUnitsPerMs = 10000;
constexpr int32_t kAutomatedMs = 60000;  // a minute of automation

// One media sample's automation work, as the filter does it before and
// between the runs it renders.
void automate(MediaParams& params, int64_t start, std::vector<int64_t>& points, float* values, float* meters) {
    params.getChangePoints(start, start + kSampleFrames, points);
    params.runValues(values, meters);
    for (int64_t t : points) {
        params.updateValuesForSample(t);
        params.runValues(values, meters);
    }
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(meters);
}

void runAutomation(benchmark::State& state, MediaParams& params) {
    std::vector<int64_t> points;
    points.reserve(256);
    float values[kNumParams];
    float meters[2];
    int64_t start = 0;
    for (auto _ : state) {
        automate(params, start, points, values, meters);
        start = (start + kSampleFrames) % (44100 * 50);
    }
    reportNanosecondsPerFrame(state, kSampleFrames);
}

void NoEnvelopes(benchmark::State& state) {
    auto* params = new MediaParams(nullptr);
    params->NonDelegatingAddRef();
    runAutomation(state, *params);
    params->NonDelegatingRelease();
}
BENCHMARK(NoEnvelopes);

// Every automatable parameter follows a minute of segments, each as many
// milliseconds long as the argument.
void EnvelopesOnEveryParameter(benchmark::State& state) {
    auto* params = new MediaParams(nullptr);
    params->NonDelegatingAddRef();
    const int64_t length = state.range(0) * kUnitsPerMs;
    std::vector<MP_ENVELOPE_SEGMENT> segments(kAutomatedMs / state.range(0));
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i] = {static_cast<int64_t>(i) * length, static_cast<int64_t>(i + 1) * length, 0.25f, 0.75f,
                       MP_CURVE_SINE, 0};
    params->AddEnvelope(kAllParams, static_cast<DWORD>(segments.size()), segments.data());
    runAutomation(state, *params);
    params->NonDelegatingRelease();
}
BENCHMARK(EnvelopesOnEveryParameter)->ArgName("ms")->Arg(20)->Arg(500);

void DefaultProgramRendering(benchmark::State& state) {
    DelayEngine engine;
    engine.resume(44100.0f, kSampleFrames);
    std::vector<float> left(kSampleFrames), right(kSampleFrames), outLeft(kSampleFrames), outRight(kSampleFrames);
    for (int32_t i = 0; i < kSampleFrames; ++i) {
        left[i] = 0.5f * std::sin(0.031f * i);
        right[i] = 0.5f * std::sin(0.017f * i + 1.0f);
    }
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    for (auto _ : state) {
        engine.processReplacing(in, out, kSampleFrames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, kSampleFrames);
}
BENCHMARK(DefaultProgramRendering);

}  // namespace
}  // namespace corvane::dx

BENCHMARK_MAIN();
