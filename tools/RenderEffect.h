// The effect as the render tool drives it: the calls a host makes. The tool
// knows the effect only through this interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::render {

// Host time supplied with resume and with each block; either part may be missing.
struct BlockTime {
    bool hasTempo = false;
    double tempoBpm = 0.0;
    bool hasPosition = false;
    double positionQuarters = 0.0;
};

// A MIDI control change on the first channel; both numbers 0..127.
struct ControlChange {
    int32_t controller = 0;
    int32_t value = 0;
};

class RenderEffect {
public:
    virtual ~RenderEffect() = default;

    virtual int32_t numPrograms() const = 0;
    // Empty for a number the effect refuses.
    virtual std::string programName(int32_t program) const = 0;
    virtual void setProgram(int32_t program) = 0;

    virtual int32_t numParameters() const = 0;
    virtual std::string parameterName(int32_t index) const = 0;
    virtual std::string parameterDisplay(int32_t index) const = 0;
    virtual std::string parameterLabel(int32_t index) const = 0;
    virtual void setParameter(int32_t index, float value) = 0;
    virtual float getParameter(int32_t index) const = 0;

    // While suspended: the rate and the largest block the effect will be given.
    virtual void setProcessing(float sampleRate, int32_t largestBlock) = 0;
    virtual void resume(int32_t outputLatency, const BlockTime& time) = 0;
    virtual void suspend() = 0;
    // Delivered as one event list, for the next block.
    virtual void sendControlChanges(const std::vector<ControlChange>& changes) = 0;
    // Stereo in and out, two channel pointers each; the effect may overwrite its inputs.
    virtual void processReplacing(float* const* inputs, float* const* outputs, int32_t frames,
                                  const BlockTime& time) = 0;
    // Adds the effect's output to what outputs hold.
    virtual void processAdding(float* const* inputs, float* const* outputs, int32_t frames,
                               const BlockTime& time) = 0;
};

}  // namespace corvane::render
