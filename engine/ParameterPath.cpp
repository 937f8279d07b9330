// What a written value changes, the values derived from it, tempo and note
// values, and the set of all values that a run takes. Any thread, apart from
// takeValues and setSampleRate; nothing here waits for the audio thread.
#include "engine/ParameterPath.h"

#include <algorithm>
#include <cmath>

#include "engine/StageTables.h"
#include "params/Maths.h"
#include "params/Quantities.h"

namespace corvane {

namespace {

constexpr float kMinResonance = 0.05f;

bool switchOn(float q) { return q == 1.0f; }

// The parameters from which a line's delay time and the LFO's note rate
// follow.
bool placesTimes(int32_t index) {
    switch (index) {
        case kTempo:
        case kDlyLMode:
        case kDlyRMode:
        case kDlyLNum:
        case kDlyRNum:
        case kDlyLDen:
        case kDlyRDen:
        case kDlyLRange:
        case kDlyRRange:
        case kModLfoMode:
        case kModLfoNum:
        case kModLfoDen:
        case kDlyLTime:
        case kDlyRTime: return true;
        default: return false;
    }
}

}  // namespace

void ParameterPath::apply(int32_t index, float given) {
    if (!isParam(index) || !std::isfinite(given)) return;
    given_[index] = keptValue(index, given);
    const float v = std::clamp(given, 0.0f, 1.0f);
    const float q = appliedValue(index, v);
    const float kept = keptValue(index, v);
    const bool changed = kept != stored_[index];
    stored_[index] = kept;
    applyParameter(index, v, q, changed);
    if (index != kTempo || changed) writes_.fetch_add(1, std::memory_order_release);
    notify(index, appliedValue(index, given));
}

float ParameterPath::keptValue(int32_t index, float v) const {
    if (options_.timesFollowValues && (index == kDlyLTime || index == kDlyRTime)) return v;
    return storedValue(index, v);
}

void ParameterPath::applyParameter(int32_t index, float v, float q, bool changed) {
    if (options_.timesFollowValues && placesTimes(index)) {
        if (index != kTempo || changed) placeTimesFromValues();
        return;
    }
    if (applyGlideTarget(index, v) || applyChoice(index, q, changed) || applyTimeValue(index, v, q, changed)) return;
    switch (index) {
        case kModLfoRate: setLfoRate(); break;
        case kModLfoOffset:
            lfo_.offset = lfoOffsetRadians(v);
            lfo_.spread.raise();
            break;
        case kModLfoInit: lfo_.restart.raise(); break;
        case kFltCutoff: setCutoffTarget(); break;
        case kVcoManual: vcoManual_ = bipolar(v); break;
        case kModEnvSpeed: setEnvelopeSpeed(); break;
        case kRvbMode: reverbTakesDry_ = v != 0.0f; break;
        case kRvbType:
            reverbType_ = std::clamp(static_cast<int32_t>(v + 0.5f), 0, 1);
            reverbRetune_.raise();
            break;
        case kRvbDamp: reverbDamping_.raise(); break;
        case kRvbAmt: reverbAmount_ = v; break;
        case kDlyLink: break;  // the controllers that pair left and right read it
        default: break;
    }
}

// The values that glide over a block: each write moves the target only.
bool ParameterPath::applyGlideTarget(int32_t index, float v) {
    switch (index) {
        case kMainIn: glides_[kInputGain].target = levelGain(v); return true;
        case kMainOut: glides_[kOutputGain].target = levelGain(v); return true;
        case kMainMix: glides_[kMix].target = v; return true;
        case kDlyLFb: glides_[kFeedbackL].target = v; return true;
        case kDlyRFb: glides_[kFeedbackR].target = v; return true;
        case kDlyLFbPan: glides_[kPanL].target = v; return true;
        case kDlyRFbPan: glides_[kPanR].target = v; return true;
        case kModSource: glides_[kSourceBlend].target = v; return true;
        case kFltMod: glides_[kFilterDepth].target = bipolar(v); return true;
        case kFltRes: glides_[kResonance].target = std::fmax(v, kMinResonance); return true;
        case kVcoMod: glides_[kClockDepth].target = bipolar(v); return true;
        case kDrvGain: glides_[kDriveGain].target = driveGain(v); return true;
        default: return false;
    }
}

// Switches and stepped choices: only a change of the kept value acts, so
// that writing the same value again starts no sign change.
bool ParameterPath::applyChoice(int32_t index, float q, bool changed) {
    Shared<bool>* on = nullptr;
    Shared<int32_t>* step = nullptr;
    switch (index) {
        case kMainBypass: on = &bypass_; break;
        case kFltOn: on = &filterOn_; break;
        case kDrvOn: on = &driveOn_; break;
        case kModOn: on = &modulationOn_; break;
        case kVcoOn: on = &clocked_; break;
        case kRvbOn: on = &reverbOn_; break;
        case kModLfoWave: step = &lfo_.wave; break;
        case kFltType: step = &filterType_; break;
        case kFltMode: step = &filterPlace_; break;
        case kDlyLFbInv:
        case kDlyRFbInv:
            if (changed) feedbackSignChange_[index - kDlyLFbInv].raise();
            return true;
        case kDlyLDlyInv:
        case kDlyRDlyInv:
            if (changed) outputSignChange_[index - kDlyLDlyInv].raise();
            return true;
        default: return false;
    }
    if (changed && on) *on = switchOn(q);
    if (changed && step) *step = clampedStep(index, q);
    return true;
}

// Tempo, note values, ranges and delay times, which place the lines' delays
// and the LFO's note rate.
bool ParameterPath::applyTimeValue(int32_t index, float v, float q, bool changed) {
    switch (index) {
        case kTempo:
            if (changed) {
                tempoBpm_ = corvane::tempoBpm(v);
                recomputeTempoValues(kAllBits);
            }
            return true;
        case kDlyLMode:
        case kDlyRMode:
            if (changed) {
                const int32_t line = index - kDlyLMode;
                lines_[line].mode = static_cast<int32_t>(q);
                if (q != 0.0f) recomputeTempoValues(line == 0 ? kLeftBit : kRightBit);
            }
            return true;
        case kDlyLNum:
        case kDlyRNum:
            lines_[index - kDlyLNum].numerator = clampedStep(index, q);
            recomputeTempoValues(index == kDlyLNum ? kLeftBit : kRightBit);
            return true;
        case kDlyLDen:
        case kDlyRDen:
            lines_[index - kDlyLDen].denominator = clampedStep(index, q);
            recomputeTempoValues(index == kDlyLDen ? kLeftBit : kRightBit);
            return true;
        case kDlyLRange:
        case kDlyRRange: {
            // Keep the time in ms where the new range allows it.
            LineSettings& line = lines_[index - kDlyLRange];
            const float oldRange = line.rangeMs;
            const float newRange = delayRangeMs(clampedStep(index, q));
            line.rangeMs = newRange;
            apply(index == kDlyLRange ? kDlyLTime : kDlyRTime,
                         std::fmin(1.0f, line.timeFraction * oldRange / newRange));
            return true;
        }
        case kDlyLTime:
        case kDlyRTime: {
            const int32_t l = index - kDlyLTime;
            LineSettings& line = lines_[l];
            line.timeFraction = q;
            line.timeMs = line.rangeMs * line.timeFraction;
            requestDelay(l);
            return true;
        }
        case kModLfoMode:
            lfo_.mode = static_cast<int32_t>(q);
            if (q != 0.0f) recomputeTempoValues(kLfoBit);
            return true;
        case kModLfoNum:
            lfo_.numerator = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            return true;
        case kModLfoDen:
            lfo_.denominator = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            return true;
        default: return false;
    }
}

void ParameterPath::setLfoRate() {
    const float rate = sampleRate_;
    // Rates past half the sample rate only arrive from values outside 0..1;
    // limiting them keeps the phase wrap to one step.
    const float hz = std::fmin(corvane::lfoRateHz(stored_[kModLfoRate]), 0.5f * rate);
    lfo_.rateHz = hz;
    lfo_.increment = hz * kTwoPi / rate;
}

void ParameterPath::setCutoffTarget() {
    glides_[kCutoff].target = cutoffHz(stored_[kFltCutoff], sampleRate_);
}

void ParameterPath::setEnvelopeSpeed() {
    const float speedMs = envelopeSpeedMs(stored_[kModEnvSpeed]);
    const float a = math::exp(-kTwoPi * 1000.0f / (speedMs * sampleRate_));
    envelopeA_ = a;
    envelopeB_ = (1.0f - a) / static_cast<float>(detectorLength_);
}

// Note values at the current tempo: the LFO rate first, then the lines.
void ParameterPath::recomputeTempoValues(int32_t which) {
    const float tempo = tempoBpm_;
    if ((which & kLfoBit) && lfo_.mode == 1) {
        float hz = noteRateHz(kLfoNumerators[lfo_.numerator], kNoteDenominators[lfo_.denominator], tempo);
        const bool outOfRange = hz > kMaxLfoRateHz || hz < kMinLfoRateHz;
        hz = std::clamp(hz, kMinLfoRateHz, kMaxLfoRateHz);
        if (listener_) listener_->flagOutOfRange(TempoTarget::Lfo, outOfRange);
        apply(kModLfoRate, lfoRateValue(hz));
    }
    if ((which & kLeftBit) && lines_[0].mode == 1) recomputeLine(0);
    if ((which & kRightBit) && lines_[1].mode == 1) recomputeLine(1);
}

void ParameterPath::recomputeLine(int32_t l) {
    LineSettings& line = lines_[l];
    float ms = noteLengthMs(kDelayNumerators[line.numerator], kNoteDenominators[line.denominator], tempoBpm_);
    const bool outOfRange = ms > kMaxDelayMs;
    if (outOfRange) ms = kMaxDelayMs;
    const int32_t range = ms <= kDelayRangesMs[0] ? 0 : ms <= kDelayRangesMs[1] ? 1 : 2;
    if (listener_) listener_->flagOutOfRange(l == 0 ? TempoTarget::LeftLine : TempoTarget::RightLine, outOfRange);
    apply(l == 0 ? kDlyLRange : kDlyRRange, static_cast<float>(range) * 0.5f);
    // The time against the range chosen here, not the line's: another
    // thread may change that range in between.
    apply(l == 0 ? kDlyLTime : kDlyRTime, ms / kDelayRangesMs[range]);
}

void ParameterPath::applyHostTempo(const HostTime& time) {
    if (!time.hasTempo || !std::isfinite(time.tempoBpm)) return;
    apply(kTempo, tempoValue(time.tempoBpm));
}

void ParameterPath::requestDelay(int32_t l) {
    lines_[l].requestedDelay.publish(static_cast<int32_t>(static_cast<double>(sampleRate_) * lines_[l].timeMs * 0.001));
}

// As with apply, a value out of range counts as the nearest end of
// it, and one that is not finite changes nothing.
void ParameterPath::takeValues(const float* values) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!std::isfinite(values[i])) continue;
        const float v = std::clamp(values[i], 0.0f, 1.0f);
        const float q = appliedValue(i, v);
        const float kept = keptValue(i, v);
        const bool changed = kept != stored_[i];
        if (i == kModLfoInit) {
            continue;
        } else if (i == kRvbType) {
            // Placing the taps resets the write index and would tear the
            // reverb at every run.
            stored_[i] = kept;
            if (const int32_t type = std::clamp(static_cast<int32_t>(v + 0.5f), 0, 1); type != reverbType_) {
                reverbType_ = type;
                reverbRetune_.raise();
            }
        } else if (i == kModLfoOffset) {
            stored_[i] = kept;
            applyParameter(i, v, q, changed);
        } else if (options_.timesFollowValues && (placesTimes(i) || i == kModLfoRate)) {
            stored_[i] = kept;  // placed once all are in
        } else if (changed) {
            stored_[i] = kept;
            applyParameter(i, v, q, true);
        }
        given_[i] = static_cast<float>(stored_[i]);
    }
    if (options_.timesFollowValues) placeTimesFromValues();
}

// Delay times and the LFO rate from the values as they stand. A free time
// is the range's share; a note value is used as it is, within the longest
// delay, and changes no other parameter. Any thread: the audio thread takes
// the new delays over, gliding only where one changed.
void ParameterPath::placeTimesFromValues() {
    tempoBpm_ = corvane::tempoBpm(stored_[kTempo]);
    for (int32_t l = 0; l < 2; ++l) {
        LineSettings& line = lines_[l];
        line.mode = static_cast<int32_t>(appliedValue(kDlyLMode + l, stored_[kDlyLMode + l]));
        line.numerator = clampedStep(kDlyLNum + l, stored_[kDlyLNum + l]);
        line.denominator = clampedStep(kDlyLDen + l, stored_[kDlyLDen + l]);
        line.rangeMs = delayRangeMs(clampedStep(kDlyLRange + l, stored_[kDlyLRange + l]));
        line.timeFraction = static_cast<float>(stored_[kDlyLTime + l]);
        const float noteMs =
            noteLengthMs(kDelayNumerators[line.numerator], kNoteDenominators[line.denominator], tempoBpm_);
        line.timeMs = line.mode == 1 ? std::min(noteMs, kMaxDelayMs) : line.rangeMs * line.timeFraction;
        requestDelay(l);
    }
    lfo_.mode = static_cast<int32_t>(appliedValue(kModLfoMode, stored_[kModLfoMode]));
    lfo_.numerator = clampedStep(kModLfoNum, stored_[kModLfoNum]);
    lfo_.denominator = clampedStep(kModLfoDen, stored_[kModLfoDen]);
    if (lfo_.mode == 1)
        recomputeTempoValues(kLfoBit);
    else
        setLfoRate();
}

void ParameterPath::reset() {
    for (int32_t i = 0; i < kNumParams; ++i) {
        given_[i] = 0.0f;
        stored_[i] = 0.0f;
    }
    given_[kTempo] = 0.35f;
    stored_[kTempo] = 0.35f;
    const float start[kGlides] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f,
                                  0.0f, 0.0f, 16000.0f, 0.70710677f, 0.0f, 1.0f};
    for (int32_t g = 0; g < kGlides; ++g) glides_[g].reset(start[g]);
    setRateValues(kDefaultSampleRate);
    // A fresh instance keeps the smoothing of a 100 Hz pole until the host
    // sets another rate.
    jumpCoefficient_ = math::exp(-kTwoPi * 100.0f / kDefaultSampleRate);
    for (int32_t i = 0; i < kNumParams; ++i) apply(i, kParameters[i].defaultValue);
}

void ParameterPath::setSampleRate(float rate) {
    setRateValues(rate);
    // Replaces what was asked at the old rate.
    for (int32_t l = 0; l < 2; ++l) requestDelay(l);
    setLfoRate();
    setCutoffTarget();
    setEnvelopeSpeed();
}

void ParameterPath::setRateValues(float rate) {
    sampleRate_ = rate;
    const int32_t intRate = static_cast<int32_t>(rate);
    detectorLength_ = detectorLengthForRate(intRate);
    jumpLength_ = intRate / 10;
    jumpCoefficient_ = math::exp(-kTwoPi * 15.0f / rate);
    slowCoefficient_ = math::exp(-kTwoPi * 30.0f / rate);
    cutoffCeiling_ = 0.36363637f * rate;
}

}  // namespace corvane
