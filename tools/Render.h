// A render as a host performs it: the job resolved against the effect and
// the input, then the effect set up and the blocks processed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/RenderEffect.h"
#include "tools/RenderOptions.h"
#include "tools/Wav.h"

namespace corvane::render {

struct ParameterChange {
    uint64_t frame = 0;  // applied before this frame; 0 for the starting settings
    int32_t index = 0;
    float value = 0.0f;
};

struct RenderJob {
    int32_t program = 0;
    std::vector<ParameterChange> settings;  // in command-line order
    std::vector<ParameterChange> changes;   // by frame, in command-line order within a frame
    std::vector<TimedControlChange> controlChanges;  // likewise
    float effectRate = 44100.0f;
    int32_t latency = 1024;
    std::optional<double> tempoBpm;
    std::optional<double> positionQuarters;
    std::vector<int32_t> blockPattern{512};
    bool adding = false;
    uint64_t inputFrames = 0;
    uint64_t tailFrames = 0;

    uint64_t totalFrames() const { return inputFrames + tailFrames; }
    int32_t largestBlock() const;
    // Host time at a frame of the render: the position advances with the tempo.
    BlockTime timeAt(uint64_t frame) const;
};

// An index 0..n-1 or an exact parameter name.
bool resolveParameter(const RenderEffect& effect, const std::string& text, int32_t& index, std::string& error);
// A program number or an exact program name.
bool resolveProgram(const RenderEffect& effect, const std::string& text, int32_t& program, std::string& error);

// False with a one-line reason when the input and the tail of the options
// make an output larger than the output format can hold.
bool renderFits(const RenderOptions& options, uint32_t inputRate, uint64_t inputFrames, std::string& error);

// False with a one-line reason for names the effect does not know and for
// changes or lengths the render cannot hold.
bool buildRenderJob(const RenderOptions& options, const RenderEffect& effect, uint32_t inputRate,
                    uint64_t inputFrames, RenderJob& job, std::string& error);

// Sample rate and largest block, the program, then the starting settings in order.
void setUpEffect(RenderEffect& effect, const RenderJob& job);

// Receives each rendered piece; false stops the render.
using BlockSink = std::function<bool(const float* left, const float* right, int32_t frames)>;
using ProgressSink = std::function<void(uint64_t framesDone)>;

// Resumes the effect, renders the input followed by the tail and suspends
// the effect again. False when the sink stopped it.
bool renderBlocks(RenderEffect& effect, const RenderJob& job, const StereoAudio& input, const BlockSink& sink,
                  const ProgressSink& progress = {});

}  // namespace corvane::render
