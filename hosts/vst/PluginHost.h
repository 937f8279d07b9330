// The host side of the VST 2 protocol, for tools and tests: loads an effect
// library, creates the effect through its entry point with a callback of
// its own, and drives it only through the effect record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vst/kit/VstAbi.h"

namespace corvane::vst {

// A loaded effect library; unloads when destroyed.
class PluginLibrary {
public:
    // Null with a one-line reason in error when the library or its entry
    // point cannot be found.
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    using EntryProc = AEffect*(VSTCALLBACK*)(HostCallback);
    EntryProc entry() const { return entry_; }

private:
    PluginLibrary(void* handle, EntryProc entry) : handle_(handle), entry_(entry) {}
    void* handle_;
    EntryProc entry_;
};

struct AutomateCall {
    int32_t index;
    float value;
    bool operator==(const AutomateCall& other) const { return index == other.index && value == other.value; }
};

// audioMasterBeginEdit or audioMasterEndEdit for a parameter.
struct EditCall {
    int32_t opcode;
    int32_t index;
    bool operator==(const EditCall& other) const { return opcode == other.opcode && index == other.index; }
};

// One effect instance and what the host tells it. Single-threaded: every
// call, and the callbacks they cause, happen on the caller's thread.
class HostedEffect {
public:
    struct Settings {
        int32_t hostVersion = 2400;  // 0: a host that cannot say
        std::set<std::string> capabilities{"sendVstMidiEvent", "sendVstTimeInfo"};
        int32_t outputLatency = 0;
        std::string productString;  // empty: a host that gives none
    };

    // Calls the entry point; null with a reason when it gives no effect.
    static std::unique_ptr<HostedEffect> create(const PluginLibrary& library, const Settings& settings,
                                                std::string& error);
    static std::unique_ptr<HostedEffect> create(const PluginLibrary& library, std::string& error) {
        return create(library, Settings{}, error);
    }
    ~HostedEffect();  // suspends if resumed, then closes the effect
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    const AEffect& record() const { return *effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    void open();
    void setSampleRate(float rate);
    void setBlockSize(int32_t frames);
    void resume();
    void suspend();

    // Time information offered to the effect; none by default.
    void setTempo(std::optional<double> bpm) { tempo_ = bpm; }
    void setSongPosition(std::optional<double> quarters) { position_ = quarters; }
    void setOutputLatency(int32_t samples) { settings_.outputLatency = samples; }
    void setCapabilities(std::set<std::string> capabilities) { settings_.capabilities = std::move(capabilities); }

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);
    std::string parameterName(int32_t index);
    std::string parameterLabel(int32_t index);
    std::string parameterDisplay(int32_t index);

    void setProgram(int32_t program);
    int32_t program();
    std::string programName();
    void setProgramName(const std::string& name);
    // Empty when the effect refuses the number.
    std::optional<std::string> programNameIndexed(int32_t program);

    std::string effectName();
    std::string vendorString();
    std::string productString();
    intptr_t canDo(const std::string& text);

    // Three-byte MIDI messages, delivered as one event list.
    void sendMidi(const std::vector<std::array<uint8_t, 3>>& messages);
    void sendEvents(VstEvents* events);

    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void process(float** inputs, float** outputs, int32_t frames);
    // The idle call the effect may ask for (effIdle); its answer.
    intptr_t idle() { return dispatch(effIdle); }

    // Every audioMasterAutomate the effect sent, in order.
    const std::vector<AutomateCall>& automation() const { return automation_; }
    // How many of them came from inside a block, on the audio thread.
    int32_t automationFromBlocks() const { return automationFromBlocks_; }
    // Every begin and end of an edit gesture, in order.
    const std::vector<EditCall>& edits() const { return edits_; }
    void clearAutomation() {
        automation_.clear();
        edits_.clear();
        automationFromBlocks_ = 0;
    }
    // How often the effect asked the host to read its values again.
    int32_t displayUpdates() const { return displayUpdates_; }
    bool wantsMidi() const { return wantsMidi_; }
    // How often the effect asked for idle calls (audioMasterNeedIdle).
    int32_t idleRequests() const { return idleRequests_; }
    int32_t timeRequests() const { return timeRequests_; }

private:
    explicit HostedEffect(const Settings& settings) : settings_(settings) {}
    static intptr_t VSTCALLBACK callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    std::string text(int32_t opcode, int32_t index, std::size_t size);

    Settings settings_;
    AEffect* effect_ = nullptr;
    bool resumed_ = false;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    std::optional<double> tempo_;
    std::optional<double> position_;
    VstTimeInfo timeInfo_{};
    double samplePosition_ = 0.0;
    std::vector<AutomateCall> automation_;
    std::vector<EditCall> edits_;
    bool inBlock_ = false;
    int32_t automationFromBlocks_ = 0;
    int32_t idleRequests_ = 0;
    bool wantsMidi_ = false;
    int32_t timeRequests_ = 0;
    int32_t displayUpdates_ = 0;
};

}  // namespace corvane::vst
