// An effect that logs every host call and scales its input by the value of
// "Main Mix", so that a test sees when each change took effect. A control
// change sets the parameter of the same index, if any, to value / 127.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "params/Parameters.h"
#include "tools/RenderEffect.h"

namespace corvane::render::test {

class RecordingEffect final : public RenderEffect {
public:
    std::vector<std::string> calls;

    int32_t numPrograms() const override { return 2; }
    std::string programName(int32_t program) const override { return program == 0 ? "Default" : "Bright"; }
    void setProgram(int32_t program) override;

    int32_t numParameters() const override { return kNumParams; }
    std::string parameterName(int32_t index) const override { return kParameters[index].name; }
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) const override { return values_[index]; }
    std::string parameterDisplay(int32_t index) const override { return std::to_string(values_[index]); }
    std::string parameterLabel(int32_t) const override { return ""; }

    void setProcessing(float sampleRate, int32_t largestBlock) override;
    void resume(int32_t outputLatency, const BlockTime& time) override;
    void suspend() override { calls.push_back("suspend"); }
    void sendControlChanges(const std::vector<ControlChange>& changes) override;
    void processReplacing(float* const* inputs, float* const* outputs, int32_t frames,
                          const BlockTime& time) override;
    void processAdding(float* const* inputs, float* const* outputs, int32_t frames,
                       const BlockTime& time) override;

private:
    void log(std::string call, const BlockTime& time);

    std::array<float, kNumParams> values_{};
};

}  // namespace corvane::render::test
