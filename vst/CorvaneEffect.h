// The Corvane VST 2 effect: the delay engine, its 50 parameters, the bank
// of 64 programs and the editor, as a host sees them.
//
// The effect never calls into its editor. What the engine applies, on
// whichever thread, raises a change flag in single atomic words; the editor
// takes the flags at idle on the host's user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "DelayEngine.h"
#include "EditorChannel.h"
#include "OrvoEditor.h"
#include "PluginEditor.h"
#include "Programs.h"
#include "Window.h"
#include "kit/AudioEffect.h"

namespace corvane {

class CorvaneEffect : public vst::AudioEffectX,
                      private ParameterStore,
                      private EngineListener,
                      private EditorChannel {
public:
    static constexpr int32_t kUniqueId = vst::fourCharCode('C', 'R', 'V', 'N');

    // windows makes the editor's window in the host's; without one the
    // effect announces no editor. bitmaps gives the editor's artwork by
    // resource id, ticks its clock.
    explicit CorvaneEffect(vst::HostCallback host, gui::WindowFactory windows = nullptr,
                           BitmapLoader bitmaps = nullptr, gui::TickSource ticks = gui::systemTicks());
    ~CorvaneEffect() override;

    // The editor, also while its window is closed.
    OrvoEditor& orvoEditor() { return orvoEditor_; }

    // Any thread, also while a block renders.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) const override;

    // Audio thread.
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(vst::VstEvents* events) override;

    // User-interface thread, never while a block renders.
    void suspend() override;
    void resume() override;

    // User-interface thread.
    void setProgram(int32_t program) override;
    int32_t getProgram() const override { return bank_.current(); }
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool getParameterProperties(int32_t index, vst::VstParameterProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(const char* text) override;

    // The LED readout of one parameter, from its value and the engine's state.
    DisplayReadout getDisplayReadout(int32_t index) const override;

private:
    // Engine listener: any thread.
    void parameterApplied(int32_t index, float value) override;
    void flagOutOfRange(TempoTarget target, bool on) override;

    // Editor channel: the editor's thread.
    void setParameterAutomated(int32_t index, float value) override { AudioEffect::setParameterAutomated(index, value); }
    void setParameterQuietly(int32_t index, float value) override { setParameter(index, value); }
    void beginEdit(int32_t index) override { AudioEffect::beginEdit(index); }
    void endEdit(int32_t index) override { AudioEffect::endEdit(index); }
    uint64_t takeChangedParameters() override;
    bool takeOutOfRange(TempoTarget target, bool& on) override;
    void takeInputPeaks(float& left, float& right) override { engine_.getInputPeaks(left, right); }

    // The host's tempo, and with withPosition its song position, for the
    // engine; parts the host does not mark valid stay absent.
    HostTime fetchHostTime(bool withPosition);
    void applyController(int32_t controller, int32_t value);

    DelayEngine engine_;
    ProgramBank bank_;
    // Bit i of word i / 32: parameter i was applied.
    std::atomic<uint32_t> changed_[2] = {};
    std::atomic<bool> outOfRange_[3] = {};
    std::atomic<bool> outOfRangeRaised_[3] = {};
    bool outOfRangeTaken_[3] = {};
    OrvoEditor orvoEditor_;
    PluginEditor pluginEditor_;
};

}  // namespace corvane
