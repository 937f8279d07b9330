#include "CorvaneEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Maths.h"
#include "MidiControl.h"
#include "ParameterText.h"

namespace corvane {

namespace {

constexpr int32_t kControlChangeStatus = 0xB0;

void copyText(char* destination, const char* text, int32_t size) {
    std::strncpy(destination, text, static_cast<std::size_t>(size) - 1);
    destination[size - 1] = '\0';
}

void setFloatSteps(vst::VstParameterProperties* p, float step, float smallStep, float largeStep) {
    p->stepFloat = step;
    p->smallStepFloat = smallStep;
    p->largeStepFloat = largeStep;
    p->flags = vst::kVstParameterUsesFloatStep;
}

// Gain in signed dB for the readout: -100 below 10^-4.9.
float readoutDecibels(float gain) { return gain < 1.2589254e-5f ? -100.0f : 20.0f * math::log10(gain); }

// A quantity in four digits, with the point where the magnitude leaves it.
DisplayReadout numberReadout(float q, bool isSigned) {
    DisplayReadout r;
    r.isSigned = isSigned;
    const float a = std::fabs(q);
    float scaled;
    if (a < 10.0f) {
        scaled = a * 1000.0f;
        r.decimalPosition = 1;
    } else if (a < 100.0f) {
        scaled = a * 100.0f;
        r.decimalPosition = 2;
    } else if (a < 1000.0f) {
        scaled = a * 10.0f;
        r.decimalPosition = 3;
    } else {
        scaled = a;
    }
    r.value = static_cast<int32_t>(std::fmin(scaled + 0.5f, 9999.0f));
    if (q < 0.0f) r.value = -r.value;
    return r;
}

// A pair such as dry:wet, 100 - x before the colon and x after it.
DisplayReadout pairReadout(float q) {
    DisplayReadout r;
    int32_t x = static_cast<int32_t>(std::floor(static_cast<double>(q) * 101.0));
    if (x > 100) x = 100;
    if (x == 100) {
        r.colonPosition = 1;
        r.value = 100;
    } else if (x <= 0) {
        r.colonPosition = 3;
        r.value = 1000;
    } else {
        r.colonPosition = 2;
        r.value = x + 100 * (100 - x);
    }
    return r;
}

}  // namespace

DisplayReadout CorvaneEffect::getDisplayReadout(int32_t index) const {
    if (!isParam(index)) return {};
    const float v = getParameter(index);
    DisplayContext context;
    context.sampleRate = engine_.sampleRate();
    context.delayTimeMs[0] = engine_.delayTimeMs(0);
    context.delayTimeMs[1] = engine_.delayTimeMs(1);
    const float q = parameterQuantity(index, v, context);
    auto ratio = [this](int32_t numerator, const auto& numerators, int32_t denominator) {
        DisplayReadout r;
        const auto n = std::clamp(stepIndex(numerator, getParameter(numerator)), 0, kParameters[numerator].steps - 1);
        const auto d =
            std::clamp(stepIndex(denominator, getParameter(denominator)), 0, kParameters[denominator].steps - 1);
        r.numerator = numerators[static_cast<size_t>(n)];
        r.denominator = kNoteDenominators[static_cast<size_t>(d)];
        return r;
    };
    switch (index) {
        case kMainIn:
        case kMainOut:
        case kDlyLFb:
        case kDlyRFb:
        case kDrvGain: return numberReadout(readoutDecibels(q), true);
        case kMainMix:
        case kModSource:
        case kDlyLFbPan:
        case kDlyRFbPan: return pairReadout(v);
        case kModLfoOffset: return numberReadout((v - 0.5f) * 180.0f, true);
        case kFltMod:
        case kVcoMod: return numberReadout((v - 0.5f) * 200.0f, true);
        case kFltCutoff: return numberReadout(q * 0.001f, false);
        case kFltRes: return numberReadout(q * 10.0f, false);
        case kModLfoRate:
        case kVcoManual:
        case kModEnvSpeed:
        case kTempo:
        case kDlyLTime:
        case kDlyRTime:
        case kRvbDamp:
        case kRvbAmt: return numberReadout(q, false);
        case kDlyLNum:
        case kDlyLDen: return ratio(kDlyLNum, kDelayNumerators, kDlyLDen);
        case kDlyRNum:
        case kDlyRDen: return ratio(kDlyRNum, kDelayNumerators, kDlyRDen);
        case kModLfoNum:
        case kModLfoDen: return ratio(kModLfoNum, kLfoNumerators, kModLfoDen);
        default: return {};
    }
}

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
    engine_.setListener(this);
    bank_.applyAll(*this);
    if (windows) setEditor(&pluginEditor_);
    bank_.select(0, *this);
    engine_.suspend();
}

CorvaneEffect::~CorvaneEffect() {
    // A host may close the effect with the editor still open.
    pluginEditor_.close();
    engine_.setListener(nullptr);
}

void CorvaneEffect::parameterApplied(int32_t index, float) {
    if (isParam(index)) changed_[index / 32].fetch_or(uint32_t{1} << (index % 32), std::memory_order_relaxed);
}

void CorvaneEffect::flagOutOfRange(TempoTarget target, bool on) {
    const auto t = static_cast<int32_t>(target);
    outOfRange_[t].store(on, std::memory_order_relaxed);
    // Each clamp counts, also one that finds the state already on: the
    // editor forgets it when the line leaves note mode.
    if (on) outOfRangeRaised_[t].store(true, std::memory_order_relaxed);
}

uint64_t CorvaneEffect::takeChangedParameters() {
    const uint64_t low = changed_[0].exchange(0, std::memory_order_acquire);
    const uint64_t high = changed_[1].exchange(0, std::memory_order_acquire);
    return low | (high << 32);
}

bool CorvaneEffect::takeOutOfRange(TempoTarget target, bool& on) {
    const auto t = static_cast<int32_t>(target);
    const bool raised = outOfRangeRaised_[t].exchange(false, std::memory_order_relaxed);
    on = outOfRange_[t].load(std::memory_order_relaxed);
    const bool changed = raised || on != outOfRangeTaken_[t];
    outOfRangeTaken_[t] = on;
    return changed;
}

void CorvaneEffect::setParameter(int32_t index, float value) { engine_.setParameter(index, value); }

float CorvaneEffect::getParameter(int32_t index) const { return engine_.getParameter(index); }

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
    engine_.process(inputs, outputs, frames, fetchHostTime(true));
}

void CorvaneEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    engine_.processReplacing(inputs, outputs, frames, fetchHostTime(true));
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
        if ((status & 0xF0) != kControlChangeStatus || controller > 127 || value > 127) continue;
        applyController(controller, value);
    }
    return 1;
}

void CorvaneEffect::applyController(int32_t controller, int32_t n) {
    const int32_t index = parameterOfController(controller);
    if (index < 0) return;
    const float value = controllerValue(index, n);
    setParameterAutomated(index, value);
    const int32_t partner = linkPartner(index);
    if (partner >= 0 && getParameter(kDlyLink) == 1.0f) setParameterAutomated(partner, partnerValue(index, value));
}

void CorvaneEffect::suspend() { engine_.suspend(); }

void CorvaneEffect::resume() {
    wantEvents(1);
    const HostTime time = fetchHostTime(false);
    engine_.resume(getSampleRate(), getOutputLatency(), time);
}

void CorvaneEffect::setProgram(int32_t program) { bank_.select(program, *this); }

void CorvaneEffect::setProgramName(const char* name) { bank_.renameCurrent(name); }

void CorvaneEffect::getProgramName(char* name) { bank_.currentName(name); }

bool CorvaneEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    return bank_.nameIndexed(index, text);
}

bool CorvaneEffect::copyProgram(int32_t destination) { return bank_.copyCurrentTo(destination); }

void CorvaneEffect::getParameterLabel(int32_t index, char* label) { parameterLabel(index, label); }

void CorvaneEffect::getParameterDisplay(int32_t index, char* text) {
    DisplayContext context;
    context.sampleRate = engine_.sampleRate();
    context.delayTimeMs[0] = engine_.delayTimeMs(0);
    context.delayTimeMs[1] = engine_.delayTimeMs(1);
    parameterDisplay(index, getParameter(index), context, text);
}

void CorvaneEffect::getParameterName(int32_t index, char* text) { parameterName(index, text); }

bool CorvaneEffect::canParameterBeAutomated(int32_t index) { return isParam(index) && index != kDlyLink; }

bool CorvaneEffect::getParameterProperties(int32_t index, vst::VstParameterProperties* p) {
    if (!isParam(index)) return false;
    switch (index) {
        case kDlyLTime:
        case kDlyRTime: setFloatSteps(p, 0.0001f, 0.0001f, 0.1f); return true;
        case kTempo: setFloatSteps(p, 0.005f, 0.001f, 0.005f); return true;
        case kModEnvSpeed: setFloatSteps(p, 1.0f / 900.0f, 1.0f / 900.0f, 1.0f / 90.0f); return true;
        default: break;
    }
    const ParameterInfo& info = kParameters[index];
    switch (info.kind) {
        case ParamKind::Switch:
        case ParamKind::Trigger:
            p->minInteger = 0;
            p->maxInteger = 1;
            p->stepInteger = 1;
            p->largeStepInteger = 1;
            p->flags = vst::kVstParameterIsSwitch | vst::kVstParameterUsesIntegerMinMax |
                       vst::kVstParameterUsesIntStep;
            return true;
        case ParamKind::Stepped:
            p->minInteger = 1;
            p->maxInteger = info.steps;
            p->stepInteger = 1;
            p->flags = 0;
            return true;
        case ParamKind::Continuous: return false;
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
