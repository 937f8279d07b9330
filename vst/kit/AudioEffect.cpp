#include "vst/kit/AudioEffect.h"

#include <cstring>

namespace corvane::vst {

namespace {
AudioEffect* owner(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }
}  // namespace

AudioEffect::AudioEffect(HostCallback host, int32_t numPrograms, int32_t numParams) : host_(host) {
    std::memset(&effect_, 0, sizeof effect_);
    effect_.magic = kEffectMagic;
    effect_.dispatcher = &AudioEffect::dispatchEntry;
    effect_.process = &AudioEffect::processEntry;
    effect_.processReplacing = &AudioEffect::processReplacingEntry;
    effect_.setParameter = &AudioEffect::setParameterEntry;
    effect_.getParameter = &AudioEffect::getParameterEntry;
    effect_.numPrograms = numPrograms;
    effect_.numParams = numParams;
    effect_.numInputs = 1;
    effect_.numOutputs = 2;
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.version = 1;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state)
        effect_.flags |= flag;
    else
        effect_.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* editor) {
    editor_ = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return host_ ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    reportAutomation(index, value);
}

void AudioEffect::reportAutomation(int32_t index, float value) {
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
        case effOpen: open(); return 0;
        case effClose:
            close();
            delete this;
            return 1;
        case effSetProgram:
            if (value >= 0 && value < effect_.numPrograms) setProgram(static_cast<int32_t>(value));
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName:
            if (ptr) setProgramName(static_cast<const char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr) getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            if (ptr) getParameterName(index, static_cast<char*>(ptr));
            return 0;
        case effSetSampleRate: setSampleRate(opt); return 0;
        case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
        case effEditGetRect:
            if (!ptr) return 0;
            *static_cast<const ERect**>(ptr) = editor_ ? &editor_->getRect() : nullptr;
            return editor_ ? 1 : 0;
        case effEditOpen: return editor_ && editor_->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor_) editor_->close();
            return editor_ ? 1 : 0;
        case effEditIdle:
            if (editor_) editor_->idle();
            return editor_ ? 1 : 0;
        case effMainsChanged:
            if (value)
                resume();
            else
                suspend();
            return 0;
        default: return 0;
    }
}

intptr_t VSTCALLBACK AudioEffect::dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                                void* ptr, float opt) {
    return owner(effect)->dispatcher(opcode, index, value, ptr, opt);
}

void VSTCALLBACK AudioEffect::processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    owner(effect)->process(inputs, outputs, frames);
}

void VSTCALLBACK AudioEffect::processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                                    int32_t frames) {
    owner(effect)->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK AudioEffect::setParameterEntry(AEffect* effect, int32_t index, float value) {
    owner(effect)->setParameter(index, value);
}

float VSTCALLBACK AudioEffect::getParameterEntry(AEffect* effect, int32_t index) {
    return owner(effect)->getParameter(index);
}

void AudioEffectX::wantEvents(int32_t filter) { callHost(audioMasterWantMidi, 0, filter); }

bool AudioEffectX::needIdle() { return callHost(audioMasterNeedIdle) != 0; }

const VstTimeInfo* AudioEffectX::getTimeInfo(int32_t mask) {
    return reinterpret_cast<const VstTimeInfo*>(callHost(audioMasterGetTime, 0, mask));
}

bool AudioEffectX::canHostDo(const char* text) {
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) != 0;
}

int32_t AudioEffectX::getOutputLatency() { return static_cast<int32_t>(callHost(audioMasterGetOutputLatency)); }

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::getHostProductString(char* text) {
    // Some hosts fill the text and answer 0, so the text alone counts.
    *text = '\0';
    callHost(audioMasterGetProductString, 0, 0, text);
    text[kMaxProductLength - 1] = '\0';
    return *text != '\0';
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
        case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
        case effGetNumProgramCategories: return 1;
        case effGetProgramNameIndexed:
            return ptr && getProgramNameIndexed(static_cast<int32_t>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
        case effCopyProgram: return copyProgram(index) ? 1 : 0;
        case effGetEffectName: return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorString: return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProductString: return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
        case effCanDo: return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
        case effGetParameterProperties:
            return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
        case effIdle: return fxIdle();
        case effGetVstVersion: return kVstVersion;
        case effSetEditKnobMode:
            if (editor()) editor()->setKnobMode(static_cast<int32_t>(value));
            return editor() ? 1 : 0;
        case effGetCurrentMidiProgram: return -1;
        default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

}  // namespace corvane::vst
