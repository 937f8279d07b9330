// The effect side of the VST 2 protocol at interface version 2.2: turns the
// host's dispatcher calls into virtual calls and wraps the host callback.
// An effect derives from AudioEffectX and overrides what it supports.
//
// Threads, as hosts use them: the dispatcher's program, text and property
// calls come from the host's user-interface thread; process,
// processReplacing and processEvents from its audio thread; setParameter
// from either; open, close, sample rate, block size and suspend/resume from
// the user-interface thread while no block is processed.
#pragma once

#include <cstdint>

#include "vst/kit/VstAbi.h"

namespace corvane::vst {

// An effect's editor window as the host drives it, on its user-interface
// thread.
class AEffEditor {
public:
    virtual ~AEffEditor() = default;
    // The rectangle stays valid as long as the editor.
    virtual const ERect& getRect() = 0;
    // window is the host's parent window: an X11 Window id on Linux, an HWND
    // on Windows. False when no editor window could be made in it.
    virtual bool open(void* window) = 0;
    virtual void close() = 0;
    virtual void idle() = 0;
    virtual void setKnobMode(int32_t) {}
};

class AudioEffect {
public:
    AudioEffect(HostCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The record handed to the host; its object field leads back here.
    AEffect* getAeffect() { return &effect_; }

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) const { return 0.0f; }
    // Sets the parameter, then reports the value to the host as automation.
    void setParameterAutomated(int32_t index, float value);
    // Reports a value the parameter already holds as automation.
    void reportAutomation(int32_t index, float value);
    // The host's edit gesture around a drag of one parameter.
    void beginEdit(int32_t index) { callHost(audioMasterBeginEdit, index); }
    void endEdit(int32_t index) { callHost(audioMasterEndEdit, index); }

    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    virtual void setProgram(int32_t program) { currentProgram_ = program; }
    virtual int32_t getProgram() const { return currentProgram_; }
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) { *name = '\0'; }

    virtual void getParameterLabel(int32_t, char*) {}
    virtual void getParameterDisplay(int32_t, char*) {}
    virtual void getParameterName(int32_t, char*) {}

    // The kit keeps these for the effect to read.
    virtual void setSampleRate(float sampleRate) { sampleRate_ = sampleRate; }
    virtual void setBlockSize(int32_t blockSize) { blockSize_ = blockSize; }
    float getSampleRate() const { return sampleRate_; }
    int32_t getBlockSize() const { return blockSize_; }

protected:
    void setNumInputs(int32_t inputs) { effect_.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { effect_.numOutputs = outputs; }
    void setUniqueID(int32_t id) { effect_.uniqueID = id; }
    void setInitialDelay(int32_t delay) { effect_.initialDelay = delay; }
    void canMono(bool state) { setFlag(effFlagsCanMono, state); }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void setFlag(int32_t flag, bool state);
    // The effect keeps the editor; the kit announces it and forwards the
    // host's editor calls to it.
    void setEditor(AEffEditor* editor);
    AEffEditor* editor() const { return editor_; }

    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

private:
    static intptr_t VSTCALLBACK dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                              void* ptr, float opt);
    static void VSTCALLBACK processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void VSTCALLBACK processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                                  int32_t frames);
    static void VSTCALLBACK setParameterEntry(AEffect* effect, int32_t index, float value);
    static float VSTCALLBACK getParameterEntry(AEffect* effect, int32_t index);

    HostCallback host_;
    AEffect effect_;
    AEffEditor* editor_ = nullptr;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    int32_t currentProgram_ = 0;
};

class AudioEffectX : public AudioEffect {
public:
    static constexpr int32_t kVstVersion = 2200;

    using AudioEffect::AudioEffect;

    virtual int32_t processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool copyProgram(int32_t) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t canDo(const char*) { return 0; }
    virtual bool getParameterProperties(int32_t, VstParameterProperties*) { return false; }
    // The idle call asked for with needIdle, on the host's user-interface
    // thread; 1 keeps the calls coming.
    virtual int32_t fxIdle() { return 0; }

protected:
    // Asks the host for MIDI events.
    void wantEvents(int32_t filter = 1);
    // Asks the host for idle calls (effIdle) also while no editor is open.
    // Some hosts make the first call inside this one.
    bool needIdle();
    // The host's time information with at least the fields of mask, or null
    // when it has none. Valid until the next call into the host.
    const VstTimeInfo* getTimeInfo(int32_t mask);
    bool canHostDo(const char* text);
    int32_t getOutputLatency();
    // Tells the host that values changed without automation, so that it
    // reads the parameters and program names again.
    bool updateDisplay();
    // The host's product name into text (kMaxProductLength bytes); false
    // when the host leaves it empty.
    bool getHostProductString(char* text);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
};

}  // namespace corvane::vst
