#include "panel/PanelModel.h"

#include <cmath>

#include "panel/EditorReadout.h"
#include "core/LinkedPairs.h"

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

}  // namespace

PanelModel::PanelModel(PanelPort& port, PanelView& view, gui::TickSource clock, const PanelForm& form)
    : port_(port), view_(view), form_(form), clock_(std::move(clock)) {
    revertStart_ = blinkStart_ = meterStamp_ = clock_();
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

void PanelModel::idle() {
    const uint32_t now = clock_();
    if (!open_) return;
    applyChanges();
    if (revertPending_ && now - revertStart_ > kReadoutHoldMs) {
        displayIndex_ = displayFallback_;
        revertPending_ = false;
    }
    refreshDisplay();
    updateMeters(now);
    meterStamp_ = now;
}

void PanelModel::applyChanges() {
    const uint64_t changed = port_.takeChangedParameters();
    for (int32_t i = 0; i < kNumParams; ++i)
        if (changed & (uint64_t{1} << i)) setParameter(i, parameter(i));
    if (changed & (uint64_t{1} << kModLfoWave)) updateWaveButtons();
    const std::pair<TempoTarget, Section> targets[] = {
        {TempoTarget::Lfo, kModulation}, {TempoTarget::LeftLine, kLeftDelay}, {TempoTarget::RightLine, kRightDelay}};
    for (auto [target, section] : targets) {
        bool on = false;
        if (port_.takeOutOfRange(target, on)) flagOutOfRange(section, on);
    }
    if (changed) updateChannelLabels();
}

void PanelModel::flagOutOfRange(Section section, bool on) {
    outOfRange_[section] = on;
    if (on) restartBlink();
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
        case kDlyRTime: setControl(index, std::sqrt(value)); break;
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
            if (linkActive_) linkCopy();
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

void PanelModel::linkCopy() {
    const bool fromRight = channelSelection_ == kRight;
    for (int32_t i = 0; i < kLinkCopyCount; ++i) {
        const int32_t left = form_.linkCopyOrder[i];
        const int32_t right = linkPartner(left);
        const int32_t from = fromRight ? right : left;
        set(fromRight ? left : right, partnerValue(from, parameter(from)));
    }
}

void PanelModel::touch(int32_t index) {
    if (!revertPending_) displayFallback_ = displayIndex_;
    revertStart_ = clock_();
    revertPending_ = true;
    displayIndex_ = index;
}

void PanelModel::select(int32_t channel) {
    revertPending_ = false;
    displayIndex_ = displayFallback_ = channelSelection_ = channel;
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
        case kDlyRFb:
            if (linkActive_) {
                set(kDlyLFb, v);
                set(kDlyRFb, v);
            } else {
                set(tag, v);
            }
            touch(tag);
            channelSelection_ = displayFallback_ = tag == kDlyLFb ? kLeft : kRight;
            break;
        case kDlyLFbPan:
        case kDlyRFbPan:
            set(tag, v);
            if (linkActive_) set(linkPartner(tag), partnerValue(tag, v));
            touch(tag);
            channelSelection_ = displayFallback_ = tag == kDlyLFbPan ? kLeft : kRight;
            break;
        case kModLfoRate:
            if (parameter(kModLfoMode) == 0.0f)
                set(kModLfoRate, v);
            else
                setControl(tag, parameter(kModLfoRate));
            touch(parameter(kModLfoMode) == 0.0f ? kModLfoRate : kModLfoNum);
            break;
        case kTempo:
            set(kTempo, v * v);
            touch(kTempo);
            break;
        case kDlyLMode:
        case kDlyRMode:
            set(tag, v);
            if (linkActive_) set(linkPartner(tag), v);
            select(tag == kDlyLMode ? kLeft : kRight);
            break;
        case kDlyLRange:
        case kDlyRRange:
            if (parameter(tag == kDlyLRange ? kDlyLMode : kDlyRMode) == 0.0f) {
                set(tag, v);
                if (linkActive_) set(linkPartner(tag), v);
            } else {
                setControl(tag, parameter(tag));
            }
            select(tag == kDlyLRange ? kLeft : kRight);
            break;
        case kModLfoMode:
            set(kModLfoMode, v);
            touch(v == 0.0f ? kModLfoRate : kModLfoNum);
            break;
        case kDlyLTime:
        case kDlyRTime:
            if (parameter(tag == kDlyLTime ? kDlyLMode : kDlyRMode) == 0.0f) {
                const float p = v * v;
                set(tag, p);
                if (linkActive_) {
                    set(linkPartner(tag), p);
                    setControl(linkPartner(tag), v);
                }
                select(tag == kDlyLTime ? kLeft : kRight);
            } else {
                setControl(tag, std::sqrt(parameter(tag)));
                return;
            }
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
        case kDlyLink: port_.setParameterQuietly(kDlyLink, v); break;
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
        case kTagWaveRandomSteps: {
            const float w = static_cast<float>(tag - kTagWaveSine) * 0.25f;
            if (parameter(kModLfoWave) == w) {
                set(kModLfoInit, 1.0f);
                setControl(tag, 1.0f);
            } else {
                set(kModLfoWave, w);
                updateWaveButtons();
            }
            break;
        }
        case kDlyLFbInv:
        case kDlyRFbInv:
        case kDlyLDlyInv:
        case kDlyRDlyInv:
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
        case kRvbType:
            set(tag, v);
            if (tag == kDlyLFbInv || tag == kDlyRFbInv || tag == kDlyLDlyInv || tag == kDlyRDlyInv) {
                if (linkActive_)
                    set(linkPartner(tag), v);
                else
                    select(tag == kDlyLFbInv || tag == kDlyLDlyInv ? kLeft : kRight);
            }
            break;
        default: break;
    }
    updateChannelLabels();
}

void PanelModel::delayStepper(int32_t tag, float m, bool pressed) {
    const bool left = tag == kTagLeftDelayLeftStep || tag == kTagLeftDelayRightStep;
    const bool lower = tag == kTagLeftDelayLeftStep || tag == kTagRightDelayLeftStep;
    const int32_t channel = left ? kLeft : kRight;
    if (pressed) {
        const int32_t mode = left ? kDlyLMode : kDlyRMode;
        int32_t index;
        float value;
        if (parameter(mode) == 0.0f) {
            index = left ? kDlyLTime : kDlyRTime;
            value = parameter(index) + (lower ? -kTimeStep : kTimeStep) * m;
            value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        } else {
            blinkPhase_[left ? kLeftDelay : kRightDelay] = true;
            index = lower ? (left ? kDlyLNum : kDlyRNum) : (left ? kDlyLDen : kDlyRDen);
            value = lower ? nextNumerator(parameter(index), m) : nextDenominator(parameter(index), m);
        }
        set(index, value);
        if (linkActive_) set(linkPartner(index), value);
        displayIndex_ = channel;
    }
    revertPending_ = false;
    channelSelection_ = displayFallback_ = channel;
}

void PanelModel::modulationStepper(int32_t tag, float m) {
    const bool lower = tag == kTagModulationLeftStep;
    if (parameter(kModLfoMode) == 0.0f) {
        float w = parameter(kModLfoWave) + (lower ? 0.25f : -0.25f);
        if (w > 1.0f) w = 0.0f;
        if (w < 0.0f) w = 1.0f;
        set(kModLfoWave, w);
        updateWaveButtons();
        return;
    }
    blinkPhase_[kModulation] = true;
    if (lower) {
        set(kModLfoNum, nextNumerator(parameter(kModLfoNum), m));
        touch(kModLfoNum);
    } else {
        set(kModLfoDen, nextDenominator(parameter(kModLfoDen), m));
        touch(kModLfoDen);
    }
}

void PanelModel::updateChannelLabels() {
    if (!open_) return;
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

void PanelModel::refreshDisplay() {
    if (!open_) return;
    int32_t target = displayIndex_;
    if (target == kLeft) target = view_.controlValue(kDlyLMode) != 0.0f ? kDlyLNum : kDlyLTime;
    if (target == kRight) target = view_.controlValue(kDlyRMode) != 0.0f ? kDlyRNum : kDlyRTime;
    const DisplayReadout r = displayReadout(target, port_);
    Section section;
    switch (target) {
        case kDlyLNum:
        case kDlyLDen: section = kLeftDelay; break;
        case kDlyRNum:
        case kDlyRDen: section = kRightDelay; break;
        case kModLfoNum:
        case kModLfoDen: section = kModulation; break;
        default: showReadout(numberReadout(r)); return;
    }
    bool visible = true;
    if (outOfRange_[section]) {
        const uint32_t now = clock_();
        if (now - blinkStart_ > form_.blinkHalfPeriodMs) {
            blinkStart_ = now;
            blinkPhase_[section] = !blinkPhase_[section];
        }
        visible = blinkPhase_[section];
    }
    showReadout(visible ? noteReadout(r.numerator, r.denominator) : LedReadout{});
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
