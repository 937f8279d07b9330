#include "panel/PanelModel.h"

#include <algorithm>
#include <cmath>

#include "core/LinkedPairs.h"
#include "panel/PageNotes.h"
#include "panel/PageReadout.h"
#include "params/Quantities.h"

namespace corvane {

namespace {

constexpr int32_t kLeft = kTagLeftDelayLabel;
constexpr int32_t kRight = kTagRightDelayLabel;
constexpr float kDenominatorStep = 1.0f / 13.0f;
constexpr float kNumeratorStep = 0.25f;
constexpr float kTimeStep = 0.001f;

// A note numerator moved by one of five positions, wrapping around.
float nextNumerator(float value, float multiplier) {
    value += multiplier > 1.0f ? -kNumeratorStep : kNumeratorStep;
    if (value > 1.0f) return 0.0f;
    if (value < 0.0f) return 1.0f;
    return value;
}

// A note denominator moved by one of thirteen positions, wrapping around.
float nextDenominator(float value, float multiplier) {
    value += multiplier > 1.0f ? -kDenominatorStep : kDenominatorStep;
    if (value >= 1.0f) return 0.0f;
    if (value < 0.0f) return 12.0f / 13.0f;
    return value;
}

float thousandths(double t) { return static_cast<float>(std::floor(1000.0 * t + 0.5) * 0.001); }

// The normalised value of a step of a stepped parameter.
float stepValue(int32_t index, int32_t step) {
    return static_cast<float>(step) / static_cast<float>(kParameters[index].divisor);
}

bool isWaveLamp(int32_t tag) { return tag >= kTagWaveSine && tag <= kTagWaveRandomSteps; }

// The parameters of a delay line, 0 the left one.
struct LineParams {
    int32_t mode, numerator, denominator, range, time;
};
constexpr LineParams kLines[2] = {
    {kDlyLMode, kDlyLNum, kDlyLDen, kDlyLRange, kDlyLTime},
    {kDlyRMode, kDlyRNum, kDlyRDen, kDlyRRange, kDlyRTime},
};

}  // namespace

PanelModel::PanelModel(PanelPort& port, PanelView& view, gui::TickSource clock, const PanelForm& form)
    : port_(port), view_(view), form_(form), clock_(std::move(clock)) {
    revertStart_ = blinkStart_ = meterStamp_ = now();
    restartBlink();
}

void PanelModel::opened() {
    // Changes of the link while closed were not seen; the effect's value rules.
    linkActive_ = parameter(kDlyLink) == 1.0f;
}

void PanelModel::started() {
    // The controls start from the values read above; what was flagged
    // before is already in them.
    port_.takeChangedParameters();
    open_ = true;
    updateChannelLabels();
    refreshDisplay();
    updateWaveButtons();
}

int32_t PanelModel::displayIndex() const {
    return form_.lampOnlySelection && !revertPending_ ? channelSelection() : displayIndex_;
}

int32_t PanelModel::channelSelection() const {
    if (!form_.lampOnlySelection) return channelSelection_;
    return view_.controlValue(kLeft) != 0.0f ? kLeft : kRight;
}

void PanelModel::idle() {
    if (form_.tickMs != 0) ++ticks_;
    const uint32_t now = this->now();
    if (!open_) return;
    applyChanges();
    if (form_.followsTempo) followTempo();
    if (dragging_ && form_.holdsWhileDragging) revertStart_ = now;
    if (revertPending_ && now - revertStart_ > kReadoutHoldMs) {
        displayIndex_ = displayFallback_;
        revertPending_ = false;
    }
    advanceBlink(now);
    refreshDisplay();
    updateMeters(now);
    meterStamp_ = now;
}

void PanelModel::applyChanges() {
    const uint64_t changed = port_.takeChangedParameters();
    if (form_.refreshesEveryControl) {
        refreshControls();
    } else {
        for (int32_t i = 0; i < kNumParams; ++i)
            if (changed & (uint64_t{1} << i)) setParameter(i, parameter(i));
        if (changed & (uint64_t{1} << kModLfoWave)) updateWaveButtons();
    }
    const std::pair<TempoTarget, Section> targets[] = {
        {TempoTarget::Lfo, kModulation}, {TempoTarget::LeftLine, kLeftDelay}, {TempoTarget::RightLine, kRightDelay}};
    for (auto [target, section] : targets) {
        bool on = false;
        if (port_.takeOutOfRange(target, on)) flagOutOfRange(section, on);
    }
    if (changed) updateChannelLabels();
}

void PanelModel::refreshControls() {
    for (const PanelControl& c : kPanelControls)
        if (isParam(c.tag) && c.kind != ControlKind::DragField) setControl(c.tag, parameter(c.tag));
    linkActive_ = parameter(kDlyLink) == 1.0f;
    setControl(kTagMainLabel, 1.0f - parameter(kMainBypass));
    updateWaveButtons();
    updateChannelLabels();
}

void PanelModel::flagOutOfRange(Section section, bool on) {
    outOfRange_[section] = on;
    if (on) restartBlink();
}

void PanelModel::restartBlink() {
    blinkStart_ = now();
    blinkTicks_ = form_.tickMs != 0 ? form_.blinkHalfPeriodMs / form_.tickMs : 0;
}

void PanelModel::setParameter(int32_t index, float value) {
    if (!open_) return;
    switch (index) {
        case kDlyLFb:
        case kDlyRFb:
        case kDlyLFbPan:
        case kDlyRFbPan:
        case kFltMod:
        case kFltCutoff:
        case kFltRes: setControl(index, parameter(index)); break;
        case kTempo:
        case kDlyLTime:
        case kDlyRTime: setControl(index, fieldValue(value)); break;
        case kDlyLMode:
        case kDlyRMode:
        case kModLfoMode: {
            setControl(index, value);
            const Section section = index == kDlyLMode ? kLeftDelay : index == kDlyRMode ? kRightDelay : kModulation;
            if (value != 0.0f) {
                restartBlink();
            } else {
                outOfRange_[section] = false;
                blinkPhase_[section] = true;
            }
            break;
        }
        case kMainBypass:
            setControl(kMainBypass, value);
            setControl(kTagMainLabel, 1.0f - value);
            break;
        case kDlyLink:
            setControl(kDlyLink, parameter(kDlyLink));
            linkActive_ = parameter(kDlyLink) == 1.0f;
            if (linkActive_ && !form_.linkCopiesOnPress) linkCopy();
            break;
        case kModLfoWave:
        case kModLfoInit:
        case kDlyLNum:
        case kDlyRNum:
        case kDlyLDen:
        case kDlyRDen:
        case kModLfoNum:
        case kModLfoDen: break;
        default: setControl(index, value); break;
    }
}

float PanelModel::fieldValue(float parameterValue) const {
    return form_.dragStripsLinear ? parameterValue : std::sqrt(parameterValue);
}

void PanelModel::write(int32_t index, float value, bool ownEdit) {
    if (ownEdit) port_.beginEdit(index);
    set(index, value);
    if (ownEdit) port_.endEdit(index);
}

void PanelModel::linkCopy() {
    const bool fromRight = channelSelection() == kRight;
    const bool pressed = form_.linkCopiesOnPress;
    for (int32_t i = 0; i < kLinkCopyCount; ++i) {
        const int32_t left = form_.linkCopyOrder[i];
        const int32_t right = linkPartner(left);
        const int32_t from = fromRight ? right : left;
        const int32_t to = fromRight ? left : right;
        const float value = partnerValue(from, parameter(from));
        if (pressed && left != kDlyLTime) setControl(to, value);
        write(to, value, pressed);
    }
}

void PanelModel::touch(int32_t index) {
    if (!revertPending_) displayFallback_ = displayIndex_;
    revertStart_ = now();
    revertPending_ = true;
    displayIndex_ = index;
}

void PanelModel::select(int32_t channel) {
    revertPending_ = false;
    displayIndex_ = displayFallback_ = channelSelection_ = channel;
    if (form_.lampOnlySelection) {
        setControl(kLeft, channel == kLeft ? 1.0f : 0.0f);
        setControl(kRight, channel == kRight ? 1.0f : 0.0f);
    }
}

void PanelModel::showChannel(int32_t channel, int32_t index) {
    if (form_.lampOnlySelection)
        touch(index);
    else
        select(channel);
}

void PanelModel::chooseChannel(int32_t channel) {
    if (!form_.lampOnlySelection) channelSelection_ = displayFallback_ = channel;
}

void PanelModel::editBegins(int32_t tag) {
    dragging_ = true;
    const int32_t index = form_.waveLampsSendWave && isWaveLamp(tag) ? kModLfoWave : tag;
    if (isParam(index)) port_.beginEdit(index);
    if (form_.dragStripsLinear && (tag == kDlyLTime || tag == kDlyRTime || tag == kTempo))
        setControl(tag, parameter(tag));
}

void PanelModel::editEnds(int32_t tag) {
    dragging_ = false;
    const int32_t index = form_.waveLampsSendWave && isWaveLamp(tag) ? kModLfoWave : tag;
    if (isParam(index)) port_.endEdit(index);
}

void PanelModel::controlChanged(int32_t tag, float v, float stepMultiplier) {
    switch (tag) {
        case kMainIn:
        case kMainOut:
        case kMainMix:
        case kModLfoOffset:
        case kModSource:
        case kFltMod:
        case kFltCutoff:
        case kFltRes:
        case kVcoManual:
        case kVcoMod:
        case kDrvGain:
        case kModEnvSpeed:
        case kRvbDamp:
        case kRvbAmt:
            set(tag, v);
            touch(tag);
            break;
        case kDlyLFb:
        case kDlyRFb: feedback(tag, v); break;
        case kDlyLFbPan:
        case kDlyRFbPan: feedbackPan(tag, v); break;
        case kModLfoRate: lfoRate(v); break;
        case kTempo:
            set(kTempo, form_.dragStripsLinear ? tempoSteps(v) : v * v);
            touch(kTempo);
            if (form_.followsTempo) followTempo();
            break;
        case kDlyLMode:
        case kDlyRMode: delayMode(tag, v); break;
        case kDlyLRange:
        case kDlyRRange: delayRange(tag, v); break;
        case kModLfoMode:
            set(kModLfoMode, v);
            if (form_.lfoReadoutFollowsMode) {
                touch(v == 0.0f ? kModLfoRate : kModLfoNum);
            } else if (v != 0.0f) {
                restartBlink();
                blinkPhase_[kModulation] = true;
                touch(kModLfoNum);
            }
            break;
        case kDlyLTime:
        case kDlyRTime:
            if (!delayTime(tag, v)) return;
            break;
        case kMainBypass:
            set(kMainBypass, v);
            setControl(kTagMainLabel, 1.0f - v);
            break;
        case kFltOn:
        case kDrvOn:
        case kModOn:
        case kVcoOn:
        case kRvbOn: set(tag, v); break;
        case kDlyLink:
            if (form_.linkCopiesOnPress) {
                linkCopy();
                set(kDlyLink, v);
                linkActive_ = v == 1.0f;
            } else {
                port_.setParameterQuietly(kDlyLink, v);
            }
            break;
        case kTagLeftDelayLabel:
        case kTagRightDelayLabel: select(tag); break;
        case kTagLeftDelayLeftStep:
        case kTagLeftDelayRightStep:
        case kTagRightDelayLeftStep:
        case kTagRightDelayRightStep:
            delayStepper(tag, stepMultiplier, v != 0.0f);
            break;
        case kTagModulationLeftStep:
        case kTagModulationRightStep:
            if (v != 0.0f) modulationStepper(tag, stepMultiplier);
            break;
        case kTagWaveSine:
        case kTagWaveSquare:
        case kTagWaveTriangle:
        case kTagWaveSaw:
        case kTagWaveRandomSteps: waveLamp(tag); break;
        case kDlyLFbInv:
        case kDlyRFbInv:
        case kDlyLDlyInv:
        case kDlyRDlyInv: inverter(tag, v); break;
        case kModLfoWave:
        case kModLfoInit:
        case kFltType:
        case kFltMode:
        case kDlyLNum:
        case kDlyRNum:
        case kDlyLDen:
        case kDlyRDen:
        case kModLfoNum:
        case kModLfoDen:
        case kRvbMode:
        case kRvbType: set(tag, v); break;
        default: break;
    }
    updateChannelLabels();
    refreshDisplay();
}

// A linked feedback knob turns both lines' feedback.
void PanelModel::feedback(int32_t tag, float v) {
    if (linkActive_) {
        const int32_t first = form_.touchedSideFirst ? tag : kDlyLFb;
        set(first, v);
        set(linkPartner(first), v);
        setControl(linkPartner(tag), v);
    } else {
        set(tag, v);
    }
    touch(tag);
    chooseChannel(tag == kDlyLFb ? kLeft : kRight);
}

// A linked pan knob mirrors the other line's pan.
void PanelModel::feedbackPan(int32_t tag, float v) {
    set(tag, v);
    if (linkActive_) {
        const float mirrored = partnerValue(tag, v);
        set(linkPartner(tag), mirrored);
        setControl(linkPartner(tag), mirrored);
    }
    touch(linkActive_ && form_.linkedPanShowsPartner ? linkPartner(tag) : tag);
    chooseChannel(tag == kDlyLFbPan ? kLeft : kRight);
}

// In note mode the rate follows the note value: the knob goes back.
void PanelModel::lfoRate(float v) {
    const bool free = parameter(kModLfoMode) == 0.0f;
    if (free)
        set(kModLfoRate, v);
    else
        setControl(kModLfoRate, parameter(kModLfoRate));
    if (free || form_.lfoReadoutFollowsMode) touch(free ? kModLfoRate : kModLfoNum);
}

// A delay time field moves the time in free mode; in note mode it goes
// back to the time the note value gives. False when nothing was set.
bool PanelModel::delayTime(int32_t tag, float v) {
    if (parameter(tag == kDlyLTime ? kDlyLMode : kDlyRMode) != 0.0f) {
        setControl(tag, fieldValue(parameter(tag)));
        return false;
    }
    const float p = form_.dragStripsLinear ? thousandths(v) : v * v;
    set(tag, p);
    if (linkActive_) {
        set(linkPartner(tag), p);
        setControl(linkPartner(tag), v);
    }
    showChannel(tag == kDlyLTime ? kLeft : kRight, tag);
    return true;
}

// A wave lamp chooses its wave; on the editor the lit one restarts the LFO.
void PanelModel::waveLamp(int32_t tag) {
    const float wave = static_cast<float>(tag - kTagWaveSine) * 0.25f;
    if (parameter(kModLfoWave) == wave && !form_.waveLampsSendWave) {
        set(kModLfoInit, 1.0f);
        setControl(tag, 1.0f);
    } else {
        set(kModLfoWave, wave);
        updateWaveButtons();
    }
}

// An inverter turns its partner's too while linked.
void PanelModel::inverter(int32_t tag, float v) {
    set(tag, v);
    if (linkActive_) {
        set(linkPartner(tag), v);
        setControl(linkPartner(tag), v);
    } else if (!form_.lampOnlySelection) {
        select(tag == kDlyLFbInv || tag == kDlyLDlyInv ? kLeft : kRight);
    }
}

void PanelModel::delayMode(int32_t tag, float v) {
    const int32_t line = tag == kDlyLMode ? 0 : 1;
    const int32_t partner = linkPartner(tag);
    set(tag, v);
    if (form_.followsTempo) writeDelayNote(line, line);
    if (linkActive_) {
        set(partner, v);
        setControl(partner, v);
        if (form_.followsTempo) writeDelayNote(line, 1 - line);
    }
    const int32_t channel = line == 0 ? kLeft : kRight;
    if (!form_.lampOnlySelection) {
        select(channel);
    } else if (v != 0.0f) {
        restartBlink();
        blinkPhase_[line == 0 ? kLeftDelay : kRightDelay] = true;
        touch(kLines[line].numerator);
    } else {
        touch(kLines[line].time);
    }
}

void PanelModel::delayRange(int32_t tag, float v) {
    const int32_t line = tag == kDlyLRange ? 0 : 1;
    const LineParams& own = kLines[line];
    const int32_t partner = linkPartner(tag);
    const int32_t channel = line == 0 ? kLeft : kRight;
    if (form_.rangeKeepsMs) {
        const double oldMs = delayRangeMs(clampedStep(tag, parameter(tag)));
        const double newMs = delayRangeMs(clampedStep(tag, v));
        const float t = thousandths(std::min(parameter(own.time) * oldMs / newMs, 1.0));
        set(tag, v);
        set(own.time, t);
        if (linkActive_) {
            set(partner, v);
            setControl(partner, v);
            set(linkPartner(own.time), t);
        }
        showChannel(channel, own.time);
        return;
    }
    if (parameter(own.mode) == 0.0f) {
        set(tag, v);
        if (linkActive_) set(partner, v);
    } else {
        setControl(tag, parameter(tag));
    }
    select(channel);
}

void PanelModel::delayStepper(int32_t tag, float m, bool pressed) {
    const bool left = tag == kTagLeftDelayLeftStep || tag == kTagLeftDelayRightStep;
    const bool lower = tag == kTagLeftDelayLeftStep || tag == kTagRightDelayLeftStep;
    const int32_t line = left ? 0 : 1;
    const LineParams& own = kLines[line];
    const int32_t channel = left ? kLeft : kRight;
    const bool ownEdits = form_.steppersSendFully;
    if (pressed) {
        const bool note = parameter(own.mode) != 0.0f;
        int32_t index;
        float value;
        if (!note) {
            index = own.time;
            value = parameter(index) + (lower ? -kTimeStep : kTimeStep) * m;
            value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
            if (ownEdits) value = thousandths(value);
        } else {
            blinkPhase_[left ? kLeftDelay : kRightDelay] = true;
            if (ownEdits) restartBlink();
            index = lower ? own.numerator : own.denominator;
            value = lower ? nextNumerator(parameter(index), m) : nextDenominator(parameter(index), m);
        }
        write(index, value, ownEdits);
        if (note && form_.followsTempo) writeDelayNote(line, line);
        if (linkActive_) {
            write(linkPartner(index), value, ownEdits);
            if (note && form_.followsTempo) writeDelayNote(line, 1 - line);
        }
        if (form_.lampOnlySelection) touch(note ? own.numerator : own.time);
        else displayIndex_ = channel;
    }
    if (form_.lampOnlySelection) return;
    revertPending_ = false;
    channelSelection_ = displayFallback_ = channel;
}

void PanelModel::modulationStepper(int32_t tag, float m) {
    const bool lower = tag == kTagModulationLeftStep;
    const bool ownEdits = form_.steppersSendFully;
    if (parameter(kModLfoMode) == 0.0f) {
        float w = parameter(kModLfoWave) + (lower ? 0.25f : -0.25f);
        if (w > 1.0f) w = 0.0f;
        if (w < 0.0f) w = 1.0f;
        write(kModLfoWave, w, ownEdits);
        updateWaveButtons();
        return;
    }
    blinkPhase_[kModulation] = true;
    if (ownEdits) restartBlink();
    const int32_t index = lower ? kModLfoNum : kModLfoDen;
    write(index, lower ? nextNumerator(parameter(index), m) : nextDenominator(parameter(index), m), ownEdits);
    if (form_.followsTempo) writeLfoNote();
    touch(index);
}

void PanelModel::followTempo() {
    if (view_.controlValue(kDlyLMode) != 0.0f) writeDelayNote(0, 0);
    if (view_.controlValue(kDlyRMode) != 0.0f) writeDelayNote(1, 1);
    if (view_.controlValue(kModLfoMode) != 0.0f) writeLfoNote();
}

void PanelModel::writeDelayNote(int32_t line, int32_t onto) {
    const NotePosition at = noteDelayPosition(port_, line);
    const int32_t range = kLines[onto].range;
    const float step = stepValue(range, at.rangeStep);
    setControl(range, step);
    write(range, step, true);
    write(kLines[onto].time, at.time, true);
}

void PanelModel::writeLfoNote() {
    const float x = std::clamp(noteLfoValue(port_), kSlowestLfoNoteValue, 1.0f);
    setControl(kModLfoRate, x);
    write(kModLfoRate, x, true);
}

void PanelModel::updateChannelLabels() {
    if (!open_) return;
    if (form_.lampOnlySelection) {
        // The lamps hold the selection: the left one keeps its state.
        if (linkActive_) setControl(kLeft, 1.0f);
        setControl(kRight, linkActive_ ? 1.0f : 1.0f - view_.controlValue(kLeft));
        return;
    }
    const bool left = channelSelection_ == kLeft;
    const bool right = channelSelection_ == kRight;
    setControl(kTagLeftDelayLabel, left || (right && linkActive_) ? 1.0f : 0.0f);
    setControl(kTagRightDelayLabel, right || (left && linkActive_) ? 1.0f : 0.0f);
}

void PanelModel::updateWaveButtons() {
    if (!open_) return;
    const auto k = static_cast<int32_t>(std::floor(parameter(kModLfoWave) * 4.0f + 0.5f));
    for (int32_t tag = kTagWaveSine; tag <= kTagWaveRandomSteps; ++tag) setControl(tag, tag - kTagWaveSine == k ? 1.0f : 0.0f);
}

namespace {

// The target the readout computes: the channel's note ratio or time by its
// mode switch.
int32_t readoutTarget(int32_t index, const PanelView& view) {
    if (index == kLeft) return view.controlValue(kDlyLMode) != 0.0f ? kDlyLNum : kDlyLTime;
    if (index == kRight) return view.controlValue(kDlyRMode) != 0.0f ? kDlyRNum : kDlyRTime;
    return index;
}

// The section of a note ratio target, -1 for the other targets.
int32_t ratioSection(int32_t target) {
    switch (target) {
        case kDlyLNum:
        case kDlyLDen: return 1;
        case kDlyRNum:
        case kDlyRDen: return 2;
        case kModLfoNum:
        case kModLfoDen: return 0;
        default: return -1;
    }
}

}  // namespace

void PanelModel::advanceBlink(uint32_t now) {
    const int32_t section = ratioSection(readoutTarget(displayIndex(), view_));
    if (section < 0 || !outOfRange_[section]) return;
    bool ends;
    if (form_.tickMs != 0) {
        ends = blinkTicks_ <= 1;
        blinkTicks_ = ends ? form_.blinkHalfPeriodMs / form_.tickMs : blinkTicks_ - 1;
    } else {
        ends = now - blinkStart_ > form_.blinkHalfPeriodMs;
        if (ends) blinkStart_ = now;
    }
    if (ends) blinkPhase_[section] = !blinkPhase_[section];
}

void PanelModel::refreshDisplay() {
    if (!open_) return;
    const int32_t target = readoutTarget(displayIndex(), view_);
    const int32_t section = ratioSection(target);
    const bool visible = section < 0 || !outOfRange_[section] || blinkPhase_[section];
    showReadout(visible ? form_.readout(target, port_) : LedReadout{});
}

// Each strip's frame as the control's value: frame / (frames - 1).
void PanelModel::showReadout(const LedReadout& led) {
    for (int32_t i = 0; i < 4; ++i)
        setControl(kTagDigit1 + i, static_cast<float>(led.digits[i]) / (i == 0 ? 12.0f : 10.0f));
    for (int32_t i = 0; i < 3; ++i) {
        setControl(kTagPoint1 + i, static_cast<float>(led.points[i]));
        setControl(kTagColon1 + i, static_cast<float>(led.colons[i]));
    }
}

void PanelModel::updateMeters(uint32_t now) {
    float peaks[2];
    port_.takeInputPeaks(peaks[0], peaks[1]);
    const float fall = static_cast<float>(now - meterStamp_) / form_.meterFallMs;
    const int32_t meters[2] = {kTagLeftMeter, kTagRightMeter};
    for (int32_t i = 0; i < 2; ++i) {
        const float target = form_.meterShare(peaks[i]);
        const float fallen = std::fmax(view_.controlValue(meters[i]) - fall, 0.0f);
        setControl(meters[i], std::fmax(target, fallen));
    }
}

}  // namespace corvane
