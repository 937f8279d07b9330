// The delay engine driven directly, the way the plug-in drives it.
#include "DelayEngine.h"
#include "Parameters.h"
#include "RenderEffect.h"

namespace corvane::render {

namespace {

HostTime toHostTime(const BlockTime& time) {
    HostTime host;
    host.hasTempo = time.hasTempo;
    host.tempoBpm = static_cast<float>(time.tempoBpm);
    host.hasPosition = time.hasPosition;
    host.positionQuarters = time.positionQuarters;
    return host;
}

class EngineEffect final : public RenderEffect {
public:
    // Until the factory bank exists there is one program: every parameter at its default.
    int32_t numPrograms() const override { return 1; }
    std::string programName(int32_t) const override { return "Default"; }
    void applyProgram(int32_t) override {
        for (int32_t i = 0; i < kNumParams; ++i) engine_.setParameter(i, kParameters[i].defaultValue);
    }

    int32_t numParameters() const override { return kNumParams; }
    std::string parameterName(int32_t index) const override { return kParameters[index].name; }
    void setParameter(int32_t index, float value) override { engine_.setParameter(index, value); }
    float getParameter(int32_t index) const override { return engine_.getParameter(index); }

    void resume(float sampleRate, int32_t outputLatency, const BlockTime& time) override {
        engine_.resume(sampleRate, outputLatency, toHostTime(time));
    }
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                          const BlockTime& time) override {
        engine_.processReplacing(inputs, outputs, frames, toHostTime(time));
    }
    void processAdding(const float* const* inputs, float* const* outputs, int32_t frames,
                       const BlockTime& time) override {
        engine_.process(inputs, outputs, frames, toHostTime(time));
    }

private:
    DelayEngine engine_;
};

}  // namespace

std::unique_ptr<RenderEffect> makeEngineEffect() { return std::make_unique<EngineEffect>(); }

}  // namespace corvane::render
