#include "dx/page/PageLogic.h"

#include <algorithm>
#include <cmath>

#include "core/LinkedPairs.h"
#include "dx/ParamInfo.h"
#include "panel/PageNotes.h"
#include "panel/PageReadout.h"
#include "panel/PanelForm.h"
#include "params/Quantities.h"

namespace corvane::dx {
namespace {

// The parameters of one section that has note values.
struct SectionParams {
    int32_t mode, numerator, denominator, range, time;
};
constexpr SectionParams kSections[3] = {
    {kDlyLMode, kDlyLNum, kDlyLDen, kDlyLRange, kDlyLTime},
    {kDlyRMode, kDlyRNum, kDlyRDen, kDlyRRange, kDlyRTime},
    {kModLfoMode, kModLfoNum, kModLfoDen, -1, kModLfoRate},
};

constexpr int32_t kMaxNumeratorStep = static_cast<int32_t>(kDelayNumerators.size()) - 1;
constexpr int32_t kMaxDenominatorStep = static_cast<int32_t>(kNoteDenominators.size()) - 1;

// A step moved by one: up for click code 1, down for any other, wrapping.
int32_t stepped(int32_t step, int32_t code, int32_t last) {
    const int32_t next = code == 1 ? step + 1 : step - 1;
    if (next > last) return 0;
    if (next < 0) return last;
    return next;
}

float thousandths(double t) { return static_cast<float>(std::floor(1000.0 * t + 0.5) * 0.001); }

constexpr int32_t kMeterSteps = 20;

// The meter's frame for a peak: dark is frame 0, 0 dB frame 20.
int32_t meterFrame(float peak) {
    return std::min(static_cast<int32_t>(kPageForm.meterShare(peak) * kMeterSteps + 0.5f), kMeterSteps);
}

// Steps a meter falls each tick.
constexpr int32_t kMeterFall = static_cast<int32_t>(kMeterSteps * PageLogic::kTickMs / kPageForm.meterFallMs);

}  // namespace

void PageLogic::setObjects(IMediaParams* params, IParamCaptureCallback* capture) { port_.setObjects(params, capture); }

void PageLogic::start() {
    displayMode = kShowsTouched;
    holdTicks = 0;
    isDragging = false;
    blinkTicks = kBlinkTicks;
    blinkPhase = true;
    overRange = false;
    shown_ = savedReadout_ = {};
    for (int32_t i = 0; i < kPageControlCount; ++i)
        if (pageControls()[i].kind == ControlKind::Knob) view_.setControlValue(pageControls()[i].tag, pageControls()[i].defaultValue);
}

// In the filter's published units.
float PageLogic::get(int32_t index) const { return publishedOf(index, port_.getParameter(index)); }

int32_t PageLogic::getStep(int32_t index) const { return static_cast<int32_t>(get(index)); }

void PageLogic::fullSend(int32_t index, float x) {
    port_.beginEdit(index);
    change(index, x);
    port_.endEdit(index);
}

void PageLogic::change(int32_t index, float x) { port_.setParameterAutomated(index, normalisedValue(index, x)); }

bool PageLogic::inNoteMode(int32_t section) const { return position(kSections[section].mode) != 0; }

// The control's value as frame / (frames - 1), the drawing's rule.
int32_t PageLogic::position(int32_t tag) const {
    const int32_t row = rowOfTag(tag);
    const int32_t last = row < 0 ? 1 : std::max(pageControls()[row].frames - 1, 1);
    return static_cast<int32_t>(view_.controlValue(tag) * static_cast<float>(last) + 0.5f);
}

void PageLogic::setPosition(int32_t tag, int32_t position) {
    const int32_t row = rowOfTag(tag);
    const int32_t last = row < 0 ? 1 : std::max(pageControls()[row].frames - 1, 1);
    view_.setControlValue(tag, static_cast<float>(position) / static_cast<float>(last));
}

// ---- Note values

void PageLogic::writeDelayNote(int32_t channel) {
    const NotePosition at = noteDelayPosition(port_, channel);
    setPosition(kSections[channel].range, at.rangeStep);
    fullSend(kSections[channel].range, static_cast<float>(at.rangeStep));
    fullSend(kSections[channel].time, at.time);
}

void PageLogic::writeLfoNote() {
    const float x = std::clamp(noteLfoValue(port_), kSlowestLfoNoteValue, 1.0f);
    view_.setControlValue(kModLfoRate, x);
    fullSend(kModLfoRate, x);
}

void PageLogic::followTempo() {
    if (!port_.writesFilter()) return;
    if (inNoteMode(kLeft)) writeDelayNote(kLeft);
    if (inNoteMode(kRight)) writeDelayNote(kRight);
    if (inNoteMode(kLfo)) writeLfoNote();
}

// ---- Refresh

void PageLogic::tick() {
    if (!port_.readsFilter()) return;
    float peaks[2];
    port_.takeInputPeaks(peaks[0], peaks[1]);
    refreshMeter(peaks[0], kTagLeftMeter);
    refreshMeter(peaks[1], kTagRightMeter);
    refreshControls();
    followTempo();
    refreshReadout();
}

void PageLogic::refreshMeter(float peak, int32_t tag) {
    setPosition(tag, std::max(meterFrame(peak), position(tag) - kMeterFall));
}

void PageLogic::refreshControls() {
    const auto& layout = pageControls();
    for (int32_t i = 0; i < kPageControlCount; ++i) {
        const PageControl& c = layout[i];
        if (c.kind == ControlKind::Knob) view_.setControlValue(c.tag, get(c.tag));
        const bool showsParameter = c.kind == ControlKind::Switch || c.kind == ControlKind::PushButton ||
                                    (c.kind == ControlKind::Lamp && c.tag < kNumParams);
        if (showsParameter) setPosition(c.tag, getStep(c.tag));
    }
    setPosition(kTagMainLabel, 1 - position(kMainBypass));
    const int32_t wave = getStep(kModLfoWave);
    for (int32_t tag = kTagWaveSine; tag <= kTagWaveRandomSteps; ++tag) setPosition(tag, tag - kTagWaveSine == wave);
    if (get(kDlyLink) != 0.0f) {
        setPosition(kTagLeftDelayLabel, 1);
        setPosition(kTagRightDelayLabel, 1);
    } else {
        setPosition(kTagRightDelayLabel, 1 - position(kTagLeftDelayLabel));
    }
}

void PageLogic::refreshReadout() {
    overRange = false;
    if (holdTicks != 0) {
        if (displayMode == kShowsLeft) overRange = noteDelayOverRange(port_, kLeft);
        else if (displayMode == kShowsRight) overRange = noteDelayOverRange(port_, kRight);
        else if (displayMode == kShowsLfo) overRange = noteLfoOverRange(port_);
    } else {
        displayMode = kShowsTouched;
        const int32_t channel = position(kTagLeftDelayLabel) ? kLeft : kRight;
        if (inNoteMode(channel)) {
            overRange = noteDelayOverRange(port_, channel);
            showNoteRatio(channel);
        } else {
            showDelayTime(get(kSections[channel].time), channel);
        }
    }
    if (overRange) {
        if (blinkTicks == 1) {
            blinkTicks = kBlinkTicks;
            blinkPhase = !blinkPhase;
        } else {
            --blinkTicks;
        }
        if (blinkPhase) restoreReadout();
        else clearReadout();
    }
    if (holdTicks != 0 && !isDragging) --holdTicks;
}

// ---- Events

void PageLogic::dragBegins(int32_t tag) {
    isDragging = true;
    if (port_.writesFilter()) {
        const int32_t index = tag >= kTagWaveSine && tag <= kTagWaveRandomSteps ? kModLfoWave : tag;
        if (tag < kNumParams || index == kModLfoWave) port_.beginEdit(index);
    }
    if (port_.readsFilter() && (tag == kDlyLTime || tag == kDlyRTime || tag == kTempo)) view_.setControlValue(tag, get(tag));
}

void PageLogic::dragEnds(int32_t tag) {
    isDragging = false;
    if (!port_.writesFilter()) return;
    const int32_t index = tag >= kTagWaveSine && tag <= kTagWaveRandomSteps ? kModLfoWave : tag;
    if (tag < kNumParams || index == kModLfoWave) port_.endEdit(index);
}

void PageLogic::knobValue(int32_t tag, float v) {
    displayMode = kShowsTouched;
    if (!port_.writesFilter() || tag < 0 || tag >= kNumParams) return;
    switch (tag) {
    case kMainIn:
    case kMainOut:
        change(tag, v);
        show(decibelsReadout(levelGain(v)));
        return;
    case kMainMix:
    case kModSource:
        change(tag, v);
        show(pairReadout(v));
        return;
    case kDlyLFb:
    case kDlyRFb:
    case kDlyLFbPan:
    case kDlyRFbPan: {
        change(tag, v);
        const bool pan = tag == kDlyLFbPan || tag == kDlyRFbPan;
        float shown = v;
        if (linkLit()) {
            const int32_t partner = linkPartner(tag);
            const float mirrored = partnerValue(tag, v);
            change(partner, mirrored);
            view_.setControlValue(partner, mirrored);
            shown = mirrored;
        }
        show(pan ? pairReadout(shown) : decibelsReadout(v));
        return;
    }
    case kModLfoRate:
        if (get(kModLfoMode) != 0.0f) return;
        change(tag, v);
        show(lfoRateReadout(v));
        return;
    case kModLfoOffset: change(tag, v); show(degreesReadout(v)); return;
    case kFltMod:
    case kVcoMod: change(tag, v); show(percentReadout(v)); return;
    case kFltCutoff: change(tag, v); show(cutoffReadout(v)); return;
    case kFltRes: change(tag, v); show(resonanceReadout(v)); return;
    case kVcoManual: change(tag, v); show(vcoManualReadout(v)); return;
    case kDrvGain: change(tag, v); show(decibelsReadout(driveGain(v))); return;
    case kModEnvSpeed: change(tag, v); show(envSpeedReadout(v)); return;
    case kTempo: {
        const float tempo = tempoSteps(v);
        change(kTempo, tempo);
        show(tempoReadout(tempo));
        followTempo();
        return;
    }
    case kDlyLTime:
    case kDlyRTime: {
        const int32_t channel = tag == kDlyLTime ? kLeft : kRight;
        if (get(kSections[channel].mode) != 0.0f) return;
        const float t = thousandths(v);
        change(tag, t);
        if (linkLit()) change(linkPartner(tag), t);
        showDelayTime(t, channel);
        return;
    }
    case kRvbDamp:
    case kRvbAmt: change(tag, v); show(wholeReadout(v)); return;
    default: change(tag, v); return;
    }
}

void PageLogic::buttonValue(int32_t tag, int32_t v) {
    displayMode = kShowsTouched;
    if (!port_.writesFilter()) return;
    const float x = static_cast<float>(v);
    switch (tag) {
    case kDlyLFbInv:
    case kDlyRFbInv:
    case kDlyLDlyInv:
    case kDlyRDlyInv:
        change(tag, x);
        if (linkLit()) {
            change(linkPartner(tag), x);
            setPosition(linkPartner(tag), v);
        }
        return;
    case kDlyLMode: changeDelayMode(kLeft, v); return;
    case kDlyRMode: changeDelayMode(kRight, v); return;
    case kDlyLRange: changeRange(kLeft, v); return;
    case kDlyRRange: changeRange(kRight, v); return;
    case kModLfoMode:
        if (v != 0) {
            showNoteRatio(kLfo);
            displayMode = kShowsLfo;
            holdTicks = kHoldTicks;
            blinkPhase = true;
            blinkTicks = kBlinkTicks;
        }
        change(kModLfoMode, x);
        return;
    case kDlyLink:
        linkCopy();
        change(kDlyLink, x);
        return;
    case kTagLeftDelayLabel:
    case kTagRightDelayLabel:
        setPosition(kTagLeftDelayLabel, tag == kTagLeftDelayLabel);
        setPosition(kTagRightDelayLabel, tag == kTagRightDelayLabel);
        holdTicks = 0;
        return;
    default:
        if (tag >= kTagWaveSine && tag <= kTagWaveRandomSteps) change(kModLfoWave, static_cast<float>(tag - kTagWaveSine));
        else if (tag >= 0 && tag < kNumParams) change(tag, x);
        return;
    }
}

void PageLogic::changeDelayMode(int32_t channel, int32_t v) {
    const int32_t other = 1 - channel;
    const SectionParams& own = kSections[channel];
    const SectionParams& partner = kSections[other];
    change(own.mode, static_cast<float>(v));
    writeDelayNote(channel);
    if (linkLit()) {
        const NotePosition at = noteDelayPosition(port_, channel);
        change(partner.mode, static_cast<float>(v));
        setPosition(partner.mode, v);
        setPosition(partner.range, at.rangeStep);
        fullSend(partner.range, static_cast<float>(at.rangeStep));
        fullSend(partner.time, at.time);
    }
    if (v == 0) {
        showDelayTime(get(own.time), channel);
    } else {
        showNoteRatio(channel);
        blinkTicks = kBlinkTicks;
        displayMode = channel == kLeft ? kShowsLeft : kShowsRight;
        blinkPhase = true;
    }
}

// A new range keeps the delay in ms wherever the new range reaches it.
void PageLogic::changeRange(int32_t channel, int32_t v) {
    const SectionParams& own = kSections[channel];
    const SectionParams& partner = kSections[1 - channel];
    const double oldMs = delayRangeMs(getStep(own.range));
    const double newMs = delayRangeMs(v);
    const float t = thousandths(std::min(get(own.time) * oldMs / newMs, 1.0));
    change(own.range, static_cast<float>(v));
    change(own.time, t);
    if (linkLit()) {
        change(partner.range, static_cast<float>(v));
        setPosition(partner.range, v);
        change(partner.time, t);
    }
    showDelayTime(t, channel);
}

// The source is the selected channel; while linked both lamps are lit and
// the left one is the source. Each side's own values are read, as the link
// is sent afterwards.
void PageLogic::linkCopy() {
    const bool fromLeft = position(kTagLeftDelayLabel) != 0;
    for (int32_t i = 0; i < kLinkCopyCount; ++i) {
        const int32_t left = kPageForm.linkCopyOrder[i];
        const int32_t source = fromLeft ? left : linkPartner(left);
        const int32_t target = linkPartner(source);
        const float value = partnerValue(source, get(source));
        const int32_t row = rowOfTag(target);  // Num and Den have no control
        if (row < 0) {
            fullSend(target, value);
            continue;
        }
        const ControlKind kind = pageControls()[row].kind;
        if (kind == ControlKind::Knob) view_.setControlValue(target, value);
        else if (kind != ControlKind::DragStrip) setPosition(target, static_cast<int32_t>(value));
        fullSend(target, value);
    }
}

void PageLogic::kick(int32_t tag, int32_t code) {
    if (code != 0) displayMode = kShowsTouched;
    overRange = false;
    if (!port_.writesFilter() || code == 0 || tag < kTagLeftDelayLeftStep || tag > kTagModulationRightStep) return;
    const float step = code == 1 ? 0.001f : code == 4 ? 0.01f : code == 8 ? 0.1f : 0.0f;
    const bool first = (tag - kTagLeftDelayLeftStep) % 2 == 0;
    if (tag <= kTagLeftDelayRightStep) kickDelay(kLeft, first, code, step);
    else if (tag <= kTagRightDelayRightStep) kickDelay(kRight, first, code, step);
    else kickLfo(first, code);
}

void PageLogic::kickDelay(int32_t channel, bool first, int32_t code, float step) {
    const SectionParams& own = kSections[channel];
    const SectionParams& partner = kSections[1 - channel];
    const bool linked = get(kDlyLink) == 1.0f;
    if (get(own.mode) != 0.0f) {
        blinkTicks = kBlinkTicks;
        displayMode = channel == kLeft ? kShowsLeft : kShowsRight;
        blinkPhase = true;
        const int32_t index = first ? own.numerator : own.denominator;
        const int32_t next = stepped(getStep(index), code, first ? kMaxNumeratorStep : kMaxDenominatorStep);
        fullSend(index, static_cast<float>(next));
        writeDelayNote(channel);
        if (linked) {
            const NotePosition at = noteDelayPosition(port_, channel);
            fullSend(first ? partner.numerator : partner.denominator, static_cast<float>(next));
            setPosition(partner.range, at.rangeStep);
            fullSend(partner.range, static_cast<float>(at.rangeStep));
            fullSend(partner.time, at.time);
        }
        showNoteRatio(channel);
        return;
    }
    const float t0 = get(own.time);
    const float t = thousandths(first ? std::max(t0 - step, 0.0f) : std::min(t0 + step, 1.0f));
    fullSend(own.time, t);
    if (linked) fullSend(partner.time, t);
    showDelayTime(t, channel);
}

void PageLogic::kickLfo(bool first, int32_t code) {
    if (get(kModLfoMode) == 1.0f) {
        displayMode = kShowsLfo;
        blinkPhase = true;
        blinkTicks = kBlinkTicks;
        const int32_t index = first ? kModLfoNum : kModLfoDen;
        const int32_t next = stepped(getStep(index), code, first ? kMaxNumeratorStep : kMaxDenominatorStep);
        fullSend(index, static_cast<float>(next));
        writeLfoNote();
        showNoteRatio(kLfo);
        return;
    }
    constexpr int32_t kLastWave = kTagWaveRandomSteps - kTagWaveSine;
    const int32_t wave = getStep(kModLfoWave);
    int32_t next = first ? wave + 1 : wave - 1;
    if (next > kLastWave) next = 0;
    if (next < 0) next = kLastWave;
    fullSend(kModLfoWave, static_cast<float>(next));
}

// ---- Readout

void PageLogic::display(const LedReadout& led) {
    shown_ = led;
    for (int32_t i = 0; i < 4; ++i) setPosition(kTagDigit1 + i, led.digits[i]);
    for (int32_t i = 0; i < 3; ++i) {
        setPosition(kTagPoint1 + i, led.points[i]);
        setPosition(kTagColon1 + i, led.colons[i]);
    }
}

void PageLogic::show(const LedReadout& led) {
    display(led);
    holdTicks = kHoldTicks;
}

void PageLogic::showDelayTime(double t, int32_t channel) {
    show(delayTimeReadout(t, getStep(kSections[channel].range)));
}

void PageLogic::showNoteRatio(int32_t section) {
    const NoteRatio r = section == kLfo ? lfoNoteRatio(port_) : delayNoteRatio(port_, section);
    display(noteReadout(r.numerator, r.denominator));
    if (!overRange) holdTicks = kHoldTicks;
    saveReadout();
}

}  // namespace corvane::dx
