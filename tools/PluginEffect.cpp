#include "tools/PluginEffect.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "hosts/vst/PluginHost.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace corvane::render {

namespace {

constexpr uint8_t kControlChangeStatus = 0xB0;

class PluginEffect final : public RenderEffect {
public:
    PluginEffect(std::unique_ptr<vst::PluginLibrary> library, std::unique_ptr<vst::HostedEffect> effect)
        : library_(std::move(library)), effect_(std::move(effect)) {}

    int32_t numPrograms() const override { return effect_->record().numPrograms; }
    std::string programName(int32_t program) const override {
        return effect_->programNameIndexed(program).value_or("");
    }
    void setProgram(int32_t program) override { effect_->setProgram(program); }

    int32_t numParameters() const override { return effect_->record().numParams; }
    std::string parameterName(int32_t index) const override { return effect_->parameterName(index); }
    std::string parameterDisplay(int32_t index) const override { return effect_->parameterDisplay(index); }
    std::string parameterLabel(int32_t index) const override { return effect_->parameterLabel(index); }
    void setParameter(int32_t index, float value) override { effect_->setParameter(index, value); }
    float getParameter(int32_t index) const override { return effect_->getParameter(index); }

    void setProcessing(float sampleRate, int32_t largestBlock) override {
        effect_->setSampleRate(sampleRate);
        effect_->setBlockSize(largestBlock);
    }
    void resume(int32_t outputLatency, const BlockTime& time) override {
        effect_->setOutputLatency(outputLatency);
        offer(time);
        effect_->resume();
    }
    void suspend() override { effect_->suspend(); }

    void sendControlChanges(const std::vector<ControlChange>& changes) override {
        std::vector<std::array<uint8_t, 3>> messages;
        for (const ControlChange& change : changes)
            messages.push_back({kControlChangeStatus, static_cast<uint8_t>(change.controller),
                                static_cast<uint8_t>(change.value)});
        effect_->sendMidi(messages);
    }

    void processReplacing(float* const* inputs, float* const* outputs, int32_t frames,
                          const BlockTime& time) override {
        processWith(&vst::HostedEffect::processReplacing, inputs, outputs, frames, time);
    }
    void processAdding(float* const* inputs, float* const* outputs, int32_t frames,
                       const BlockTime& time) override {
        processWith(&vst::HostedEffect::process, inputs, outputs, frames, time);
    }

private:
    using ProcessCall = void (vst::HostedEffect::*)(float** inputs, float** outputs, int32_t frames);

    void processWith(ProcessCall call, float* const* inputs, float* const* outputs, int32_t frames,
                     const BlockTime& time) {
        offer(time);
        float* in[2] = {inputs[0], inputs[1]};
        float* out[2] = {outputs[0], outputs[1]};
        ((*effect_).*call)(in, out, frames);
    }

    // What the host callback answers to the effect's time requests until the next call.
    void offer(const BlockTime& time) {
        effect_->setTempo(time.hasTempo ? std::optional<double>(time.tempoBpm) : std::nullopt);
        effect_->setSongPosition(time.hasPosition ? std::optional<double>(time.positionQuarters) : std::nullopt);
    }

    // Declared first so that the effect is closed before its library is unloaded.
    std::unique_ptr<vst::PluginLibrary> library_;
    std::unique_ptr<vst::HostedEffect> effect_;
};

}  // namespace

std::unique_ptr<RenderEffect> loadPluginEffect(const std::string& path, std::string& error) {
    auto library = vst::PluginLibrary::load(path, error);
    if (!library) return nullptr;
    auto effect = vst::HostedEffect::create(*library, error);
    if (!effect) {
        error = path + ": " + error;
        return nullptr;
    }
    const vst::AEffect& record = effect->record();
    if (record.numInputs != 2 || record.numOutputs != 2) {
        error = path + ": the effect is not stereo (" + std::to_string(record.numInputs) + " inputs, " +
                std::to_string(record.numOutputs) + " outputs)";
        return nullptr;
    }
    effect->open();
    return std::make_unique<PluginEffect>(std::move(library), std::move(effect));
}

std::string pluginBesideProgram() {
    std::filesystem::path program;
#if defined(_WIN32)
    std::vector<wchar_t> name(32768);
    if (GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())) != 0) program = name.data();
#else
    std::error_code ignored;
    program = std::filesystem::read_symlink("/proc/self/exe", ignored);
#endif
    // Without the program's own path, the current folder rather than the library search path.
    const std::filesystem::path folder = program.empty() ? std::filesystem::path(".") : program.parent_path();
    return (folder / CORVANE_PLUGIN_FILE_NAME).string();
}

}  // namespace corvane::render
