// The Corvane VST 2 effect: the core (engine, parameters, programs) as a VST
// host sees it. The effect turns the host's calls into the core's and keeps
// only what is VST's: the host's time, MIDI events and the host's records.
// There is no editor yet: the effect announces none.
#pragma once

#include <cstdint>

#include "CorvaneCore.h"
#include "kit/AudioEffect.h"

namespace corvane {

class CorvaneEffect : public vst::AudioEffectX {
public:
    static constexpr int32_t kUniqueId = vst::fourCharCode('C', 'R', 'V', 'N');

    explicit CorvaneEffect(vst::HostCallback host);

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

private:
    // The host's tempo, and with withPosition its song position, for the
    // engine; parts the host does not mark valid stay absent.
    HostTime fetchHostTime(bool withPosition);
    void applyController(int32_t controller, int32_t value);
    bool hostTakesValuesOnlyAsAutomation();

    CorvaneCore core_;
};

}  // namespace corvane
