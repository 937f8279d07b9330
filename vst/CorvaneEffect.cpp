#include "vst/CorvaneEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MidiControl.h"
#include "params/Maths.h"
#include "params/ParameterText.h"
#include "params/Quantities.h"

namespace corvane {

namespace {

void copyText(char* destination, const char* text, int32_t size) {
    std::strncpy(destination, text, static_cast<std::size_t>(size) - 1);
    destination[size - 1] = '\0';
}

}  // namespace

CorvaneEffect::CorvaneEffect(vst::HostCallback host, gui::WindowFactory windows, BitmapLoader bitmaps,
                             gui::TickSource ticks)
    : AudioEffectX(host, kNumPrograms, kNumParams),
      orvoEditor_(*this, std::move(bitmaps), std::move(ticks)),
      pluginEditor_(orvoEditor_, windows) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canMono(true);
    canProcessReplacing(true);
    if (windows) setEditor(&pluginEditor_);
    core_.start();
    // The host reads the values it starts from.
    takeValuesAsTold();
}

CorvaneEffect::~CorvaneEffect() {
    // A host may close the effect with the editor still open.
    pluginEditor_.close();
}


void CorvaneEffect::setParameter(int32_t index, float value) {
    core_.setParameter(index, value);
    // The host knows what it set (or what the automated set tells it), as
    // the parameter keeps it.
    if (isParam(index)) hostValues_[index].store(getParameter(index), std::memory_order_relaxed);
}

float CorvaneEffect::getParameter(int32_t index) const { return core_.getParameter(index); }

HostTime CorvaneEffect::fetchHostTime(bool withPosition) {
    HostTime time;
    // Each record is read at once: the next host call may reuse it. Only
    // what the host marks valid, and finite, is taken.
    if (const vst::VstTimeInfo* info = getTimeInfo(vst::kVstTempoValid)) {
        if ((info->flags & vst::kVstTempoValid) && std::isfinite(info->tempo)) {
            time.hasTempo = true;
            time.tempoBpm = static_cast<float>(info->tempo);
        }
    }
    if (withPosition) {
        if (const vst::VstTimeInfo* info = getTimeInfo(vst::kVstPpqPosValid)) {
            if ((info->flags & vst::kVstPpqPosValid) && std::isfinite(info->ppqPos)) {
                time.hasPosition = true;
                time.positionQuarters = info->ppqPos;
            }
        }
    }
    return time;
}

void CorvaneEffect::process(float** inputs, float** outputs, int32_t frames) {
    core_.process(inputs, outputs, frames, fetchHostTime(true));
    reportFromTheAudioThread();
}

void CorvaneEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    core_.processReplacing(inputs, outputs, frames, fetchHostTime(true));
    reportFromTheAudioThread();
}

int32_t CorvaneEffect::processEvents(vst::VstEvents* events) {
    // The list holds numEvents pointers, more than the two it is declared with.
    vst::VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* event = list[i];
        if (!event || event->type != vst::kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        const auto controller = static_cast<uint8_t>(midi->midiData[1]);
        const auto value = static_cast<uint8_t>(midi->midiData[2]);
        // Data bytes have the top bit clear; anything else is not a message.
        if ((status & 0xF0) != kControlChangeStatus || controller >= kMidiDataLimit || value >= kMidiDataLimit)
            continue;
        applyController(controller, value);
    }
    return 1;
}

void CorvaneEffect::applyController(int32_t controller, int32_t n) {
    const ControllerWrites writes = controllerWrites(controller, n, core_.linked());
    for (int32_t w = 0; w < writes.count; ++w) setParameterAutomated(writes.index[w], writes.value[w]);
}

void CorvaneEffect::suspend() { core_.suspend(); }

void CorvaneEffect::resume() {
    wantEvents(1);
    const HostTime time = fetchHostTime(false);
    core_.resume(getSampleRate(), getOutputLatency(), time);
    // Ardour calls effIdle and effEditIdle only while the editor is open
    // (and headless never).
    idleOnlyWithEditor_.store(hostIsArdour(), std::memory_order_relaxed);
    needIdle();
}

int32_t CorvaneEffect::fxIdle() {
    reportUntoldValues();
    return 1;
}

intptr_t CorvaneEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    const intptr_t result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    switch (opcode) {
        case vst::effEditOpen: editorShown_.store(result != 0, std::memory_order_relaxed); break;
        case vst::effEditClose: editorShown_.store(false, std::memory_order_relaxed); break;
        case vst::effEditIdle: reportUntoldValues(); break;
        default: break;
    }
    return result;
}

void CorvaneEffect::reportUntoldValues() {
    const uint64_t changed = core_.takeChangedParameters(ChangeReader::Host);
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!(changed & (uint64_t{1} << i))) continue;
        const float value = getParameter(i);
        if (hostValues_[i].exchange(value, std::memory_order_relaxed) != value) reportAutomation(i, value);
    }
}

void CorvaneEffect::takeValuesAsTold() {
    for (int32_t i = 0; i < kNumParams; ++i) hostValues_[i].store(getParameter(i), std::memory_order_relaxed);
}

void CorvaneEffect::setProgram(int32_t program) {
    core_.setProgram(program);
    // The program's values are set without automation. Hosts read the
    // parameters again after a display update; Ardour only marks its session
    // changed then and takes values from automation reports alone.
    updateDisplay();
    if (hostIsArdour())
        reportUntoldValues();
    else
        takeValuesAsTold();
}

bool CorvaneEffect::hostIsArdour() {
    char product[vst::kMaxProductLength];
    return getHostProductString(product) && std::strcmp(product, "Ardour") == 0;
}

void CorvaneEffect::setProgramName(const char* name) { core_.bank().renameCurrent(name); }

void CorvaneEffect::getProgramName(char* name) { core_.bank().currentName(name); }

bool CorvaneEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    return core_.bank().nameIndexed(index, text);
}

bool CorvaneEffect::copyProgram(int32_t destination) { return core_.bank().copyCurrentTo(destination); }

void CorvaneEffect::getParameterLabel(int32_t index, char* label) { parameterLabel(index, label); }

void CorvaneEffect::getParameterDisplay(int32_t index, char* text) { core_.getParameterDisplay(index, text); }

void CorvaneEffect::getParameterName(int32_t index, char* text) { parameterName(index, text); }

bool CorvaneEffect::canParameterBeAutomated(int32_t index) { return isParam(index) && kParameters[index].automatable; }

bool CorvaneEffect::getParameterProperties(int32_t index, vst::VstParameterProperties* p) {
    const ParameterProperties properties = parameterProperties(index);
    if (properties.kind == ParameterProperties::Kind::None) return false;
    // Hosts need not clear the record: labels left as they were would be
    // read as unterminated text.
    *p = {};
    switch (properties.kind) {
        case ParameterProperties::Kind::None: return false;
        case ParameterProperties::Kind::FloatSteps:
            p->stepFloat = properties.step;
            p->smallStepFloat = properties.smallStep;
            p->largeStepFloat = properties.largeStep;
            p->flags = vst::kVstParameterUsesFloatStep;
            return true;
        case ParameterProperties::Kind::Switch:
            p->minInteger = properties.minInteger;
            p->maxInteger = properties.maxInteger;
            p->stepInteger = properties.stepInteger;
            p->largeStepInteger = properties.largeStepInteger;
            p->flags = vst::kVstParameterIsSwitch | vst::kVstParameterUsesIntegerMinMax |
                       vst::kVstParameterUsesIntStep;
            return true;
        case ParameterProperties::Kind::Integer:
            p->minInteger = properties.minInteger;
            p->maxInteger = properties.maxInteger;
            p->stepInteger = properties.stepInteger;
            p->flags = 0;
            return true;
    }
    return false;
}

bool CorvaneEffect::getEffectName(char* name) {
    copyText(name, "Corvane", vst::kMaxEffectNameLength);
    return true;
}

bool CorvaneEffect::getVendorString(char* text) {
    copyText(text, CORVANE_VENDOR, vst::kMaxVendorLength);
    return true;
}

bool CorvaneEffect::getProductString(char* text) {
    copyText(text, "Corvane - modern classic", vst::kMaxProductLength);
    return true;
}

int32_t CorvaneEffect::canDo(const char* text) {
    return std::strcmp(text, "receiveVstMidiEvent") == 0 && canHostDo("sendVstMidiEvent") ? 1 : 0;
}

}  // namespace corvane
