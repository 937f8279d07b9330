// The figure every engine benchmark reports: nanoseconds per stereo frame,
// the inverse of a rate counted in billions of frames.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace corvane {

inline void reportNanosecondsPerFrame(benchmark::State& state, int32_t framesPerIteration) {
    state.counters["ns/frame"] = benchmark::Counter(
        framesPerIteration * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace corvane
