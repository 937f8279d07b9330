// The effect as the render tool drives it: the calls a host makes. The tool
// knows the effect only through this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace corvane::render {

// Host time supplied with resume and with each block; either part may be missing.
struct BlockTime {
    bool hasTempo = false;
    double tempoBpm = 0.0;
    bool hasPosition = false;
    double positionQuarters = 0.0;
};

class RenderEffect {
public:
    virtual ~RenderEffect() = default;

    virtual int32_t numPrograms() const = 0;
    virtual std::string programName(int32_t program) const = 0;
    virtual void applyProgram(int32_t program) = 0;

    virtual int32_t numParameters() const = 0;
    virtual std::string parameterName(int32_t index) const = 0;
    virtual void setParameter(int32_t index, float value) = 0;
    virtual float getParameter(int32_t index) const = 0;

    virtual void resume(float sampleRate, int32_t outputLatency, const BlockTime& time) = 0;
    // Stereo in and out, two channel pointers each.
    virtual void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                                  const BlockTime& time) = 0;
    // Adds the effect's output to what outputs hold.
    virtual void processAdding(const float* const* inputs, float* const* outputs, int32_t frames,
                               const BlockTime& time) = 0;
};

// The delay engine driven directly.
std::unique_ptr<RenderEffect> makeEngineEffect();

}  // namespace corvane::render
