// Corvane as a VST 3 effect: one object that is the component, its audio
// processor and its edit controller, over one core. The engine takes its
// values from the process data (changes split the block at their sample
// offsets), from programs and from state; the controller side keeps the
// values the host and a view show and reports a view's edits through the
// host's component handler. What the engine sets itself (the host's tempo,
// tempo-derived times, a program's values) goes back to the host as output
// changes of the next block.
//
// The front panel is one editor over the controller's values, shown by a
// view at a time in the host's window (CorvaneView). The panel learns of
// changes from flags raised wherever those values change, and takes them at
// its idle call.
//
// MIDI controllers: the one event input bus takes MIDI, and IMidiMapping
// gives each controller of the table a hidden parameter of its own. The
// host turns a control change into a change of that parameter, and the
// processor applies it as the other forms apply the message: by the table's
// mapping, with the linked partner; the host hears the values it set as
// output changes.
//
// Threads: process on the host's audio thread; setParamNormalized, state,
// programs, the view and the queries on its user-interface thread. A
// program chosen through the program-change parameter is selected on that
// thread, as the VST 2 effect's setProgram is; the processor ignores it in
// its changes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/CorvaneCore.h"
#include "panel/OrvoEditor.h"
#include "panel/PanelPort.h"
#include "params/ParameterText.h"
#include "gui/Window.h"
#include "vst3/kit/Vst3Audio.h"

namespace corvane {

class CorvaneVst3 final : public vst3::ComponentStates,
                          public vst3::IAudioProcessor,
                          public vst3::ControllerStates,
                          public vst3::IUnitInfo,
                          public vst3::IMidiMapping,
                          private PanelPort {
public:
    // The program-change parameter's id, after the 50 parameters' indices.
    static constexpr vst3::ParamID kProgramParam = kNumParams;
    // Controller c's hidden parameter is kFirstControllerParam + c; the
    // table gives each of the 50 parameters one controller.
    static constexpr vst3::ParamID kFirstControllerParam = 1000;
    static constexpr int32_t kControllerCount = kNumParams;
    static constexpr int32_t kParameterCount = kNumParams + 1 + kControllerCount;
    // The event input bus's channels: all 16 of MIDI, none told apart.
    static constexpr int32_t kMidiChannels = 16;
    static constexpr vst3::ProgramListID kProgramList = 1;
    // The sample rates the engine runs at; others are refused.
    static constexpr double kLowestRate = 4096.0;
    static constexpr double kHighestRate = 200000.0;

    // windows makes the panel's window in the host's; without one there is
    // no view. bitmaps gives the panel's artwork by resource id, ticks its
    // clock.
    explicit CorvaneVst3(gui::WindowFactory windows = nullptr, BitmapLoader bitmaps = nullptr,
                         gui::TickSource ticks = gui::systemTicks());
    CorvaneVst3(const CorvaneVst3&) = delete;
    CorvaneVst3& operator=(const CorvaneVst3&) = delete;

    // A view's edit of parameter `index`, user-interface thread: the value
    // goes to the host, which hands it to the processor.
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value);
    void endEdit(int32_t index) override;

    // The panel, also while no view shows it, and the window maker of the
    // views.
    OrvoEditor& orvoEditor() { return orvoEditor_; }
    gui::WindowFactory windows() const { return windows_; }

    // FUnknown
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    // IPluginBase
    vst3::tresult VST3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_API terminate() override;

    // IComponent
    vst3::tresult VST3_API getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_API setIoMode(int32_t mode) override;
    int32_t VST3_API getBusCount(vst3::MediaType type, vst3::BusDirection direction) override;
    vst3::tresult VST3_API getBusInfo(vst3::MediaType type, vst3::BusDirection direction, int32_t index,
                                      vst3::BusInfo& bus) override;
    vst3::tresult VST3_API getRoutingInfo(vst3::RoutingInfo& in, vst3::RoutingInfo& out) override;
    vst3::tresult VST3_API activateBus(vst3::MediaType type, vst3::BusDirection direction, int32_t index,
                                       vst3::TBool state) override;
    vst3::tresult VST3_API setActive(vst3::TBool state) override;
    vst3::tresult setEffectState(vst3::IBStream* state) override;
    vst3::tresult getEffectState(vst3::IBStream* state) override;

    // IAudioProcessor
    vst3::tresult VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t numIns,
                                              vst3::SpeakerArrangement* outputs, int32_t numOuts) override;
    vst3::tresult VST3_API getBusArrangement(vst3::BusDirection direction, int32_t index,
                                             vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_API getLatencySamples() override { return 0; }
    vst3::tresult VST3_API setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3_API setProcessing(vst3::TBool state) override;
    vst3::tresult VST3_API process(vst3::ProcessData& data) override;
    uint32_t VST3_API getTailSamples() override;

    // IEditController
    vst3::tresult VST3_API setComponentState(vst3::IBStream* state) override;
    // The controller's own state; the effect state above carries the values.
    vst3::tresult setControllerState(vst3::IBStream* state) override;
    vst3::tresult getControllerState(vst3::IBStream* state) override;
    int32_t VST3_API getParameterCount() override { return kParameterCount; }
    vst3::tresult VST3_API getParameterInfo(int32_t index, vst3::ParameterInfo& info) override;
    vst3::tresult VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue value,
                                                 vst3::String128 text) override;
    vst3::tresult VST3_API getParamValueByString(vst3::ParamID id, vst3::char16* text,
                                                 vst3::ParamValue& value) override;
    vst3::ParamValue VST3_API normalizedParamToPlain(vst3::ParamID, vst3::ParamValue value) override {
        return value;
    }
    vst3::ParamValue VST3_API plainParamToNormalized(vst3::ParamID, vst3::ParamValue value) override {
        return value;
    }
    vst3::ParamValue VST3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    // "editor": a view of the front panel, with one reference for the host.
    vst3::IPlugView* VST3_API createView(const char* name) override;

    // IUnitInfo
    int32_t VST3_API getUnitCount() override { return 1; }
    vst3::tresult VST3_API getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
    int32_t VST3_API getProgramListCount() override { return 1; }
    vst3::tresult VST3_API getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult VST3_API getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                          vst3::String128 name) override;
    vst3::tresult VST3_API getProgramInfo(vst3::ProgramListID, int32_t, const char*, vst3::String128) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_API hasProgramPitchNames(vst3::ProgramListID, int32_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API getProgramPitchName(vst3::ProgramListID, int32_t, int16_t, vst3::String128) override {
        return vst3::kResultFalse;
    }
    vst3::UnitID VST3_API getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult VST3_API selectUnit(vst3::UnitID unitId) override;
    vst3::tresult VST3_API getUnitByBus(vst3::MediaType type, vst3::BusDirection direction, int32_t busIndex,
                                        int32_t channel, vst3::UnitID& unitId) override;
    vst3::tresult VST3_API setUnitProgramData(int32_t, int32_t, vst3::IBStream*) override {
        return vst3::kNotImplemented;
    }

    // IMidiMapping
    vst3::tresult VST3_API getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                       vst3::CtrlNumber controller, vst3::ParamID& id) override;

private:
    // One bit per parameter, set and taken from any thread in single words.
    class ParameterBits {
    public:
        void set(int32_t index) { words_[index / 32].fetch_or(bit(index), std::memory_order_release); }
        void clear(int32_t index) { words_[index / 32].fetch_and(~bit(index), std::memory_order_release); }
        bool test(int32_t index) const { return words_[index / 32].load(std::memory_order_acquire) & bit(index); }
        uint64_t take() {
            const uint64_t low = words_[0].exchange(0, std::memory_order_acq_rel);
            const uint64_t high = words_[1].exchange(0, std::memory_order_acq_rel);
            return (low | high << 32) & ((uint64_t{1} << kNumParams) - 1);
        }

    private:
        static uint32_t bit(int32_t index) { return uint32_t{1} << (index % 32); }
        std::atomic<uint32_t> words_[2] = {};
    };

    ~CorvaneVst3();

    // The value the host and the panel see of parameter index.
    void show(int32_t index, float value) {
        shown_[index].store(value, std::memory_order_relaxed);
        panelChanges_.set(index);
    }

    // The panel's port. It reads the shown value as the engine keeps it, as
    // the other forms' panels read theirs.
    float getParameter(int32_t index) const override {
        return storedValue(index, shown_[index].load(std::memory_order_relaxed));
    }
    void setParameterAutomated(int32_t index, float value) override;
    void setParameterQuietly(int32_t index, float value) override;
    float sampleRate() const override { return core_.sampleRate(); }
    float delayTimeMs(int32_t line) const override { return core_.delayTimeMs(line); }
    uint64_t takeChangedParameters() override { return panelChanges_.take(); }
    bool takeOutOfRange(TempoTarget target, bool& on) override { return core_.takeOutOfRange(target, on); }
    void takeInputPeaks(float& left, float& right) override {
        core_.takeInputPeaks(PeakReader::Editor, left, right);
    }

    void applyController(int32_t controller, int32_t n);
    static bool isKnownParam(vst3::ParamID id);
    void reportEngineWrites(vst3::IParameterChanges* out);
    void showEngineValues();
    void selectProgram(int32_t number);
    DisplayContext displayContext() const;

    // The core resumed at the host's rate and the plug-in's latency.
    void resumeEngine(const HostTime& time);

    std::atomic<uint32_t> references_{1};
    CorvaneCore core_;
    vst3::IComponentHandler* handler_ = nullptr;
    double sampleRate_ = 44100.0;
    bool active_ = false;
    // Audio thread: the first block after activation resumes with its tempo.
    bool tempoAtResume_ = false;
    // What the host and a view see: the values the host last set or the
    // engine last reported. Written on either thread.
    std::array<std::atomic<float>, kNumParams> shown_;
    // Audio thread: each parameter's value after the changes the processor
    // applied or reported, to find the engine's own writes, and the host
    // tempo they were last searched at (-1 for none).
    std::array<float, kNumParams> known_;
    float reportedTempo_ = -1.0f;
    // A program or state changed the core's values on the other thread.
    std::atomic<bool> valuesSetElsewhere_{true};
    // Parameters whose shown value changed since the panel's last idle.
    ParameterBits panelChanges_;
    // Parameters a view is dragging: the host's copies of the drag, which
    // reach the processor late, do not pull the shown value back.
    ParameterBits dragged_;
    gui::WindowFactory windows_;
    OrvoEditor orvoEditor_;
};

}  // namespace corvane
