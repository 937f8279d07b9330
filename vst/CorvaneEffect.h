// The Corvane VST 2 effect: the core (engine, parameters, programs) and the
// editor as a VST host sees them. The effect turns the host's calls into the
// core's and keeps only what is VST's: the host's time, MIDI events, the
// host's records and the editor's window.
//
// The effect never calls into its editor: what the engine applies, on
// whichever thread, raises the core's change flags, and the editor takes
// them at idle on the host's user-interface thread.
//
// The host learns the values the engine derives itself (the host's tempo,
// note values, the ranges they choose) the same way: they raise a second
// set of change flags, which the effect takes at the host's idle calls and
// reports as automation. A host that gives no idle call while the editor is
// closed (Ardour) hears them from the audio thread after the block instead.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/CorvaneCore.h"
#include "panel/PanelPort.h"
#include "panel/OrvoEditor.h"
#include "vst/editor/PluginEditor.h"
#include "gui/Window.h"
#include "vst/kit/AudioEffect.h"

namespace corvane {

class CorvaneEffect : public vst::AudioEffectX, private PanelPort {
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
    int32_t getProgram() const override { return core_.bank().current(); }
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
    int32_t fxIdle() override;

private:
    // The panel's port: the editor's thread.
    void setParameterAutomated(int32_t index, float value) override { AudioEffect::setParameterAutomated(index, value); }
    void setParameterQuietly(int32_t index, float value) override { setParameter(index, value); }
    void beginEdit(int32_t index) override { AudioEffect::beginEdit(index); }
    void endEdit(int32_t index) override { AudioEffect::endEdit(index); }
    float sampleRate() const override { return core_.sampleRate(); }
    float delayTimeMs(int32_t line) const override { return core_.delayTimeMs(line); }
    uint64_t takeChangedParameters() override { return core_.takeChangedParameters(ChangeReader::Editor); }
    bool takeOutOfRange(TempoTarget target, bool& on) override { return core_.takeOutOfRange(target, on); }
    void takeInputPeaks(float& left, float& right) override {
        core_.takeInputPeaks(PeakReader::Editor, left, right);
    }

    // The host's tempo, and with withPosition its song position, for the
    // engine; parts the host does not mark valid stay absent.
    HostTime fetchHostTime(bool withPosition);
    void applyController(int32_t controller, int32_t value);
    bool hostIsArdour();

    // Follows the editor's window and reports at its idle calls.
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    // Reports as automation every value applied since the last call that
    // differs from what the host set or was told; any thread, each change
    // reported once whichever thread takes it.
    void reportUntoldValues();
    // After the host learnt every value another way.
    void takeValuesAsTold();
    void reportFromTheAudioThread() {
        if (idleOnlyWithEditor_.load(std::memory_order_relaxed) && !editorShown_.load(std::memory_order_relaxed))
            reportUntoldValues();
    }

    CorvaneCore core_;
    OrvoEditor orvoEditor_;
    PluginEditor pluginEditor_;
    // What the host holds for each parameter, as far as the effect knows.
    std::atomic<float> hostValues_[kNumParams];
    std::atomic<bool> idleOnlyWithEditor_{false};
    std::atomic<bool> editorShown_{false};
};

}  // namespace corvane
