// CorvaneDX's engine, driven through the core by the media parameters: one
// run of interleaved float frames rendered in place with the values every
// parameter has at the run's start, and the run's input peaks written back
// into the two meter slots. Used by the filter and by the render tool
// alike, so both render the same samples.
#pragma once

#include <array>
#include <cstdint>

#include "core/CorvaneCore.h"
#include "dx/MediaParams.h"
#include "dx/ParamInfo.h"

namespace corvane::dx {

class DxRunner {
public:
    explicit DxRunner(MediaParams& params);

    // Buffers sized and cleared for the stream's rate.
    void allocate(int32_t sampleRate);
    // Audio state cleared while the stream is stopped.
    void release();

    // Mono is rendered as the same signal on both lines; what is written
    // back is the mean of the two outputs. A silent input is not read.
    void render(float* frames, int32_t count, int32_t channels, bool inputSilent);

private:
    void renderStereo(float* frames, int32_t count, bool inputSilent);

    static constexpr int32_t kMonoPieceFrames = 512;

    MediaParams& params_;
    CorvaneCore core_;
    std::array<float, kNumParams> values_{};
    std::array<float, 2 * kMonoPieceFrames> stereo_{};
};

}  // namespace corvane::dx
