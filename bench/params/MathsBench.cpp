// Our elementary functions beside the library's, in nanoseconds per call
// over arguments the engine and the display texts use: compare the pairs
// within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "params/Maths.h"

namespace corvane {
namespace {

constexpr int32_t kCalls = 1024;

std::vector<float> spread(float low, float high) {
    std::vector<float> xs(kCalls);
    for (int32_t i = 0; i < kCalls; ++i) xs[i] = low + (high - low) * static_cast<float>(i) / kCalls;
    return xs;
}

// Through a pointer, the same for both sides of a pair.
void calls(benchmark::State& state, float (*f)(float), float low, float high) {
    const std::vector<float> xs = spread(low, high);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : xs) sum += f(x);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/call"] = benchmark::Counter(kCalls * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

float ourExp2(float x) { return math::exp2(x); }
float libraryExp2(float x) { return std::exp2(x); }
float ourExp(float x) { return math::exp(x); }
float libraryExp(float x) { return std::exp(x); }
float ourLog(float x) { return math::log(x); }
float libraryLog(float x) { return std::log(x); }
float ourSin(float x) { return math::sin(x); }
float librarySin(float x) { return std::sin(x); }
float ourPow(float x) { return math::pow(100.0f, x); }
float libraryPow(float x) { return std::pow(100.0f, x); }

// The clock ratio of a ramp, 2^x for x in -1 .. 1, is the one call per sample.
BENCHMARK_CAPTURE(calls, ours_exp2, ourExp2, -1.0f, 1.0f);
BENCHMARK_CAPTURE(calls, library_exp2, libraryExp2, -1.0f, 1.0f);
BENCHMARK_CAPTURE(calls, ours_exp, ourExp, -0.2f, 0.0f);
BENCHMARK_CAPTURE(calls, library_exp, libraryExp, -0.2f, 0.0f);
BENCHMARK_CAPTURE(calls, ours_log, ourLog, 1.0f, 16.0f);
BENCHMARK_CAPTURE(calls, library_log, libraryLog, 1.0f, 16.0f);
BENCHMARK_CAPTURE(calls, ours_sin, ourSin, -3.2f, 3.2f);
BENCHMARK_CAPTURE(calls, library_sin, librarySin, -3.2f, 3.2f);
BENCHMARK_CAPTURE(calls, ours_pow, ourPow, 0.0f, 1.0f);
BENCHMARK_CAPTURE(calls, library_pow, libraryPow, 0.0f, 1.0f);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
