#include "engine/reference/ReferenceEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/Denormal.h"
#include "params/Maths.h"
#include "params/Quantities.h"
#include "engine/StageTables.h"

namespace corvane {

using namespace reference;

namespace {

constexpr float kMinSampleRate = 4096.0f;
constexpr float kMaxSampleRate = 200000.0f;
constexpr int32_t kMaxLatency = 44100;
constexpr float kMinResonance = 0.05f;
enum TempoBits : int32_t { kLeftBit = 1, kRightBit = 2, kLfoBit = 4, kAllBits = 7 };

bool switchOn(float q) { return q == 1.0f; }

// Samples from song position `quarters` to the next sample-and-hold draw on
// a grid of 4 x numeratorIndex quarter notes; -1 for index 0 (no grid).
int32_t sampleHoldCountdown(double quarters, int32_t numeratorIndex, float tempoBpm, int32_t sampleRate) {
    if (numeratorIndex <= 0 || !std::isfinite(quarters) || !(tempoBpm > 0.0f)) return -1;
    const double span = 4.0 * numeratorIndex;
    const double grid = std::trunc(1.0 + quarters / span) * span;
    return static_cast<int32_t>((grid - quarters) * 60.0 * sampleRate / tempoBpm);
}

float clippedToUnit(float t) { return t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t; }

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

ReferenceEngine::ReferenceEngine(const EngineOptions& options) : options_(options) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        given_[i] = 0.0f;
        stored_[i] = 0.0f;
    }
    given_[kTempo] = 0.35f;
    stored_[kTempo] = 0.35f;
    const float start[kGlides] = {1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 16000.0f, 0.70710677f, 0.0f, 1.0f};
    for (int32_t g = 0; g < kGlides; ++g) glide_[g].reset(start[g]);

    setSampleRateValues(kDefaultSampleRate);
    // A fresh instance keeps the smoothing of a 100 Hz pole until the host
    // sets another rate.
    jumpCoefficient_ = math::exp(-kTwoPi * 100.0f / kDefaultSampleRate);
    buffersReady_ = allocateLines() && meter_.allocate(kDefaultLatency) &&
                    reverb_.allocate(Reverb::maskForRate(kDefaultSampleRate));
    for (int32_t i = 0; i < kNumParams; ++i) setParameter(i, kParameters[i].defaultValue);
    suspend();
}

// ---------------------------------------------------------------------------
// Parameter path

void ReferenceEngine::setParameter(int32_t index, float given) {
    if (!isParam(index) || !std::isfinite(given)) return;
    given_[index] = keptValue(index, given);
    const float v = std::clamp(given, 0.0f, 1.0f);
    const float kept = keptValue(index, v);
    const bool changed = kept != stored_[index];
    stored_[index] = kept;
    applyParameter(index, v, appliedValue(index, v), changed);
    notify(index, appliedValue(index, given));
}

// With times that follow the values, a delay time keeps its value unrounded.
float ReferenceEngine::keptValue(int32_t index, float v) const {
    if (options_.timesFollowValues && (index == kDlyLTime || index == kDlyRTime)) return v;
    return storedValue(index, v);
}

// v: the value within 0..1; q: the same quantised; changed: whether the
// stored value changed.
void ReferenceEngine::applyParameter(int32_t index, float v, float q, bool changed) {
    if (options_.timesFollowValues && placesTimes(index)) {
        if (index != kTempo || changed) placeTimesFromValues();
        return;
    }
    switch (index) {
        case kMainIn: glide_[kInputGain].target = levelGain(v); break;
        case kMainOut: glide_[kOutputGain].target = levelGain(v); break;
        case kMainMix: glide_[kMix].target = v; break;
        case kDlyLFb:
        case kDlyRFb: glide_[kFeedbackL + index - kDlyLFb].target = v; break;
        case kDlyLFbPan:
        case kDlyRFbPan: glide_[kPanL + index - kDlyLFbPan].target = v; break;
        case kDlyLFbInv:
        case kDlyRFbInv:
            if (changed) feedbackSignChange_[index - kDlyLFbInv].raise();
            break;
        case kModLfoWave:
            if (changed) lfoWave_ = clampedStep(index, q);
            break;
        case kModLfoRate: setLfoRate(); break;
        case kModLfoOffset:
            lfoOffset_ = lfoOffsetRadians(v);
            lfoSpread_.raise();
            break;
        case kModLfoInit: lfoRestart_.raise(); break;
        case kModSource: glide_[kSourceBlend].target = v; break;
        case kFltMod: glide_[kFilterDepth].target = bipolar(v); break;
        case kFltType:
            if (changed) filterType_ = clampedStep(index, q);
            break;
        case kFltCutoff: glide_[kCutoff].target = cutoffHz(v, sampleRate_); break;
        case kFltRes: glide_[kResonance].target = std::fmax(v, kMinResonance); break;
        case kVcoManual: vcoManual_ = bipolar(v); break;
        case kVcoMod: glide_[kClockDepth].target = bipolar(v); break;
        case kDlyLDlyInv:
        case kDlyRDlyInv:
            if (changed) outputSignChange_[index - kDlyLDlyInv].raise();
            break;
        case kDrvGain: glide_[kDriveGain].target = driveGain(v); break;
        case kModEnvSpeed: setEnvelopeSpeed(); break;
        case kFltMode:
            if (changed) filterPlace_ = clampedStep(index, q);
            break;
        case kTempo:
            if (changed) {
                tempoBpm_ = corvane::tempoBpm(v);
                recomputeTempoValues(kAllBits);
            }
            break;
        case kDlyLMode:
        case kDlyRMode:
            if (changed) {
                lines_[index - kDlyLMode].mode = static_cast<int32_t>(q);
                if (q != 0.0f) recomputeTempoValues(index == kDlyLMode ? kLeftBit : kRightBit);
            }
            break;
        case kDlyLNum:
        case kDlyRNum:
            lines_[index - kDlyLNum].numerator = clampedStep(index, q);
            recomputeTempoValues(index == kDlyLNum ? kLeftBit : kRightBit);
            break;
        case kDlyLDen:
        case kDlyRDen:
            lines_[index - kDlyLDen].denominator = clampedStep(index, q);
            recomputeTempoValues(index == kDlyLDen ? kLeftBit : kRightBit);
            break;
        case kDlyLRange:
        case kDlyRRange: {
            // The time in ms stays where the new range allows it.
            LineSettings& line = lines_[index - kDlyLRange];
            const float oldRange = line.rangeMs;
            const float newRange = delayRangeMs(clampedStep(index, q));
            line.rangeMs = newRange;
            setParameter(index == kDlyLRange ? kDlyLTime : kDlyRTime,
                         std::fmin(1.0f, line.timeFraction * oldRange / newRange));
            break;
        }
        case kModLfoMode:
            lfoMode_ = static_cast<int32_t>(q);
            if (q != 0.0f) recomputeTempoValues(kLfoBit);
            break;
        case kModLfoNum:
            lfoNumerator_ = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            break;
        case kModLfoDen:
            lfoDenominator_ = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            break;
        case kDlyLTime:
        case kDlyRTime: {
            LineSettings& line = lines_[index - kDlyLTime];
            line.timeFraction = q;
            line.timeMs = line.rangeMs * line.timeFraction;
            requestDelay(index - kDlyLTime);
            break;
        }
        case kRvbMode: reverbTakesDry_ = v != 0.0f; break;
        case kRvbType:
            reverbType_ = std::clamp(static_cast<int32_t>(v + 0.5f), 0, 1);
            reverbRetune_.raise();
            break;
        case kRvbDamp: reverbDamping_.raise(); break;
        case kRvbAmt: reverbAmount_ = v; break;
        case kMainBypass:
            if (changed) bypass_ = switchOn(q);
            break;
        case kFltOn:
            if (changed) filterOn_ = switchOn(q);
            break;
        case kDrvOn:
            if (changed) driveOn_ = switchOn(q);
            break;
        case kModOn:
            if (changed) modulationOn_ = switchOn(q);
            break;
        case kVcoOn:
            if (changed) clocked_ = switchOn(q);
            break;
        case kRvbOn:
            if (changed) reverbOn_ = switchOn(q);
            break;
        default: break;  // Dly Link pairs the editors' controls only
    }
}

void ReferenceEngine::setLfoRate() {
    const float rate = sampleRate_;
    // Rates past half the sample rate only come from values outside 0..1.
    const float hz = std::fmin(corvane::lfoRateHz(stored_[kModLfoRate]), 0.5f * rate);
    lfoRateHz_ = hz;
    lfoIncrement_ = hz * kTwoPi / rate;
}

void ReferenceEngine::setEnvelopeSpeed() {
    const float speedMs = envelopeSpeedMs(stored_[kModEnvSpeed]);
    const float a = math::exp(-kTwoPi * 1000.0f / (speedMs * sampleRate_));
    envelopeA_ = a;
    envelopeB_ = (1.0f - a) / static_cast<float>(drive_.length());
}

// Note values at the tempo: the LFO rate first, then the lines.
void ReferenceEngine::recomputeTempoValues(int32_t which) {
    if ((which & kLfoBit) && lfoMode_ == 1) {
        float hz = noteRateHz(kLfoNumerators[lfoNumerator_], kNoteDenominators[lfoDenominator_], tempoBpm_);
        const bool outOfRange = hz > kMaxLfoRateHz || hz < kMinLfoRateHz;
        hz = std::clamp(hz, kMinLfoRateHz, kMaxLfoRateHz);
        if (listener_) listener_->flagOutOfRange(TempoTarget::Lfo, outOfRange);
        setParameter(kModLfoRate, lfoRateValue(hz));
    }
    if ((which & kLeftBit) && lines_[0].mode == 1) recomputeLine(0);
    if ((which & kRightBit) && lines_[1].mode == 1) recomputeLine(1);
}

void ReferenceEngine::recomputeLine(int32_t l) {
    LineSettings& line = lines_[l];
    float ms = noteLengthMs(kDelayNumerators[line.numerator], kNoteDenominators[line.denominator], tempoBpm_);
    const bool outOfRange = ms > kMaxDelayMs;
    float rangeValue = 1.0f;
    if (outOfRange)
        ms = kMaxDelayMs;
    else
        rangeValue = ms <= kDelayRangesMs[0] ? 0.0f : ms <= kDelayRangesMs[1] ? 0.5f : 1.0f;
    if (listener_) listener_->flagOutOfRange(l == 0 ? TempoTarget::LeftLine : TempoTarget::RightLine, outOfRange);
    setParameter(l == 0 ? kDlyLRange : kDlyRRange, rangeValue);
    setParameter(l == 0 ? kDlyLTime : kDlyRTime, ms / line.rangeMs);
}

void ReferenceEngine::applyHostTempo(const HostTime& time) {
    if (time.hasTempo && std::isfinite(time.tempoBpm)) setParameter(kTempo, tempoValue(time.tempoBpm));
}

void ReferenceEngine::requestDelay(int32_t l) {
    lines_[l].requestedDelay = static_cast<int32_t>(static_cast<double>(sampleRate_) * lines_[l].timeMs * 0.001);
}

// Places a delay asked for; true where the line jumps to it. With times that
// follow the values, only a delay in samples that changed jumps.
bool ReferenceEngine::takeDelayRequest(int32_t l) {
    if (lines_[l].requestedDelay == -1) return false;
    const int32_t was = line_[l].delay();
    line_[l].placeRead(lines_[l].requestedDelay.take(-1));
    return !options_.timesFollowValues || line_[l].delay() != was;
}

// ---------------------------------------------------------------------------
// A whole set of values per run

void ReferenceEngine::takeValues(const float* values) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (!std::isfinite(values[i])) continue;
        const float v = std::clamp(values[i], 0.0f, 1.0f);
        const float q = appliedValue(i, v);
        const float kept = keptValue(i, v);
        const bool changed = kept != stored_[i];
        if (i == kModLfoInit) continue;
        if (i == kRvbType) {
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

// Delay times and the LFO rate from the values as they stand: a free time
// is the range's share, a note value is used as it is within the longest
// delay and changes no other parameter.
void ReferenceEngine::placeTimesFromValues() {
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
    lfoMode_ = static_cast<int32_t>(appliedValue(kModLfoMode, stored_[kModLfoMode]));
    lfoNumerator_ = clampedStep(kModLfoNum, stored_[kModLfoNum]);
    lfoDenominator_ = clampedStep(kModLfoDen, stored_[kModLfoDen]);
    if (lfoMode_ == 1)
        recomputeTempoValues(kLfoBit);
    else
        setLfoRate();
}

// ---------------------------------------------------------------------------
// Lifecycle

void ReferenceEngine::setSampleRateValues(float rate) {
    sampleRate_ = rate;
    const int32_t intRate = static_cast<int32_t>(rate);
    jumpLength_ = intRate / 10;
    jumpCoefficient_ = math::exp(-kTwoPi * 15.0f / rate);
    slowCoefficient_ = math::exp(-kTwoPi * 30.0f / rate);
    cutoffCeiling_ = 0.36363637f * rate;
    antiAlias_.design(rate);
    drive_.setLength(Drive::lengthForRate(intRate));
}

bool ReferenceEngine::allocateLines() {
    // Five seconds and one sample.
    const int32_t length = 5 * static_cast<int32_t>(static_cast<float>(sampleRate_)) + 1;
    bool ok = true;
    for (DelayLine& line : line_) ok = line.allocate(length) && ok;
    return ok;
}

void ReferenceEngine::configureReverb() {
    reverbRetune_.take();
    reverbDamping_.take();
    reverb_.configure(static_cast<ReverbType>(static_cast<int32_t>(reverbType_)), stored_[kRvbDamp], sampleRate_);
}

void ReferenceEngine::resume(float rate, int32_t latency, const HostTime& time) {
    applyHostTempo(time);
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) rate = kDefaultSampleRate;
    bool ready = buffersReady_;
    if (rate != sampleRate_ || !ready) {
        setSampleRateValues(rate);
        ready = reverb_.allocate(Reverb::maskForRate(rate));
        configureReverb();
        ready = allocateLines() && ready;
        for (int32_t l = 0; l < 2; ++l) requestDelay(l);
        // Values derived with the old rate follow the new one.
        setLfoRate();
        glide_[kCutoff].target = cutoffHz(stored_[kFltCutoff], sampleRate_);
        setEnvelopeSpeed();
    }
    if (latency < 1 || latency > kMaxLatency) latency = kDefaultLatency;
    if (latency != meter_.length() || !meter_) ready = meter_.allocate(latency) && ready;
    buffersReady_ = ready && meter_;
    clearAudioState();
}

// Pending sign changes take effect here only.
void ReferenceEngine::suspend() {
    clearAudioState();
    for (int32_t l = 0; l < 2; ++l) {
        if (feedbackSignChange_[l].take()) feedbackSign_[l] = 1.0f - 2.0f * stored_[kDlyLFbInv + l];
        if (outputSignChange_[l].take()) outputSign_[l] = 1.0f - 2.0f * stored_[kDlyLDlyInv + l];
    }
}

void ReferenceEngine::clearAudioState() {
    jumpCounter_ = 0;
    for (int32_t l = 0; l < 2; ++l) {
        // A delay asked for meanwhile is in place from the first sample.
        takeDelayRequest(l);
        if (line_[l]) line_[l].clear();
        feedbackTap_[l] = previousOut_[l] = previousWet_[l] = 0.0f;
        clock_[l].reset();
    }
    reverb_.clear();
    if (meter_) meter_.clear();
    drive_.reset();
    envelope_.reset();
    filter_.reset();
    antiAlias_.reset();
    lfo_.reset(lfoOffset_);
    lfoRestart_.take();
    lfoSpread_.take();
}

// A state that became infinite or NaN would stay in the loop for good: once
// per block, what holds one starts again from silence. A filter before the
// lines or in their loop has written into them as well.
void ReferenceEngine::recoverFiniteState(FilterPlace place) {
    float lineState = feedbackTap_[0] + feedbackTap_[1] + previousOut_[0] + previousOut_[1] + drive_.sum(0) + drive_.sum(1);
    for (int32_t c = 0; c < 2; ++c) lineState += envelope_.envelope(c) + envelope_.modulation(c) + clock_[c].historySum();
    const bool filterHeld = !filter_.finite();
    const bool linesHeld =
        !std::isfinite(lineState) || !antiAlias_.finite() || (filterHeld && place != FilterPlace::Output);
    if (filterHeld) filter_.reset();
    if (linesHeld) {
        for (int32_t l = 0; l < 2; ++l) {
            if (line_[l]) line_[l].clear();
            feedbackTap_[l] = previousOut_[l] = 0.0f;
            clock_[l].reset();
        }
        drive_.reset();
        envelope_.reset();
        antiAlias_.reset();
    }
    if (!std::isfinite(previousWet_[0] + previousWet_[1]) || (reverbOn_ && !reverb_.finite())) {
        reverb_.clear();
        previousWet_[0] = previousWet_[1] = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Audio

void ReferenceEngine::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                                       const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, false}, frames, time, nullptr);
}

void ReferenceEngine::process(const float* const* inputs, float* const* outputs, int32_t frames,
                              const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, true}, frames, time, nullptr);
}

void ReferenceEngine::processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent,
                                         float peaks[2]) {
    render({{interleavedStereo, interleavedStereo + 1}, {interleavedStereo, interleavedStereo + 1}, 2, inputSilent,
            false},
           frames, HostTime{}, peaks);
}

void ReferenceEngine::render(const Frames& io, int32_t frames, const HostTime& time, float* peaks) {
    if (frames < 0) frames = 0;
    auto input = [&io](int32_t c, int32_t i) { return io.silent ? 0.0f : io.in[c][i * io.stride]; };
    auto output = [&io](int32_t c, int32_t i, float x) {
        float& o = io.out[c][i * io.stride];
        o = io.adding ? o + x : x;
    };
    if (!buffersReady_) {
        // Without its buffers the effect passes its input through.
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < 2; ++c) output(c, i, input(c, i));
        return;
    }

    // Prologue. A pending feedback-sign change fades that line's feedback out
    // over this block; the sign flips at its end. Signs that switch at once
    // take their new values here.
    bool fading[2];
    for (int32_t l = 0; l < 2; ++l) {
        const bool feedbackSignChange = feedbackSignChange_[l].take();
        fading[l] = feedbackSignChange && !options_.signsSwitchAtOnce;
        if (!options_.signsSwitchAtOnce) continue;
        if (feedbackSignChange) feedbackSign_[l] = 1.0f - 2.0f * stored_[kDlyLFbInv + l];
        if (outputSignChange_[l].take()) outputSign_[l] = 1.0f - 2.0f * stored_[kDlyLDlyInv + l];
    }
    drive_.beginBlock();
    applyHostTempo(time);
    lfo_.armRestart(time.hasPosition ? sampleHoldCountdown(time.positionQuarters, lfoNumerator_, tempoBpm_,
                                                         static_cast<int32_t>(static_cast<float>(sampleRate_)))
                                     : -1);
    if (lfoRestart_.take()) lfo_.restart(lfoOffset_);
    if (lfoSpread_.take()) lfo_.spread(lfoOffset_);
    if (reverbRetune_.raised())
        configureReverb();
    else if (reverbDamping_.take())
        reverb_.setDamping(stored_[kRvbDamp]);

    const float inverseFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    for (int32_t g = 0; g < kGlides; ++g) {
        const bool fadingOut = (g == kFeedbackL && fading[0]) || (g == kFeedbackR && fading[1]);
        glide_[g].begin(fadingOut ? 0.0f : static_cast<float>(glide_[g].target), inverseFrames);
    }
    // What the block takes over from the parameter path.
    const bool clocked = clocked_, filterOn = filterOn_, driveOn = driveOn_, modulationOn = modulationOn_;
    const bool reverbOn = reverbOn_ && reverb_, bypass = bypass_, reverbTakesDry = reverbTakesDry_;
    const auto filterType = static_cast<FilterType>(static_cast<int32_t>(filterType_));
    const auto filterPlace = static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_));
    const auto wave = static_cast<LfoWave>(static_cast<int32_t>(lfoWave_));
    const float lfoIncrement = lfoIncrement_, vcoManual = vcoManual_;
    const float envelopeA = envelopeA_, envelopeB = envelopeB_, reverbAmount = reverbAmount_;
    bool flipPending[2] = {outputSignChange_[0].raised(), outputSignChange_[1].raised()};
    const float rate = sampleRate_;
    const float inverseDetectorLength = 1.0f / static_cast<float>(drive_.length());
    // The anti-alias low-pass runs in groups of four frames from the block's
    // start and one frame at a time after the last whole group; with the
    // filter at the input, one frame at a time throughout.
    const bool filterFirst = filterOn && filterPlace == FilterPlace::Input;
    const int32_t groupedFrames = filterFirst ? 0 : frames - frames % 4;
    // Without a stage that hears the envelope, it follows in closed form over
    // runs of up to 256 frames from the block's start.
    const bool envelopeUnheard = !(filterOn || driveOn || modulationOn || reverbOn);
    if (envelopeUnheard) runWeights_.update(envelopeA, drive_.length());

    for (int32_t i = 0; i < frames; ++i) {
        antiDenormal_ = -antiDenormal_;
        float g[kGlides];
        for (int32_t k = 0; k < kGlides; ++k) g[k] = glide_[k].next();

        // Input gain; a sample that is not finite counts as silence.
        float dry[2];
        for (int32_t c = 0; c < 2; ++c) {
            const float x = input(c, i) * g[kInputGain];
            dry[c] = x - x == 0.0f ? x : 0.0f;
            if (peaks) peaks[c] = std::fabs(dry[c]) > peaks[c] ? std::fabs(dry[c]) : peaks[c];
        }
        meter_.step(dry[0], dry[1]);
        for (int32_t l = 0; l < 2; ++l)
            if (takeDelayRequest(l)) jumpCounter_ = jumpLength_;

        // The filter's coefficients follow the modulation of the sample
        // before. At the input it filters the dry signal of the mix too.
        if (filterOn) {
            filter_.flushDenormals();
            const float cutoff = g[kCutoff] * cutoffFactor_;
            filter_.setCoefficients(cutoff < cutoffCeiling_ ? cutoff : cutoffCeiling_, g[kResonance], rate);
            if (filterPlace == FilterPlace::Input)
                for (int32_t c = 0; c < 2; ++c) dry[c] = filter_.process(c, dry[c], filterType);
        }

        // The line inputs, through the anti-alias low-pass in clocked mode.
        float lineIn[2] = {dry[0], dry[1]};
        if (clocked)
            for (int32_t c = 0; c < 2; ++c)
                lineIn[c] = antiAlias_.process(c, dry[c], i < groupedFrames ? i % 4 : -1);

        // Feedback matrix: each line's feedback moves by its pan towards the
        // other line.
        const float fbL = flushTiny(feedbackTap_[0] * g[kFeedbackL]);
        const float fbR = flushTiny(feedbackTap_[1] * g[kFeedbackR]);
        const float cross = g[kPanL] * fbL + g[kPanR] * fbR;
        float send[2] = {lineIn[0] + fbL + fbR - cross, lineIn[1] + cross};

        // Detector, drive and envelope.
        if (envelopeUnheard && i % EnvelopeRun::kLongest == 0) envelopeRun_.begin(drive_);
        drive_.detect(send, g[kDriveGain]);
        if (driveOn)
            for (int32_t c = 0; c < 2; ++c) send[c] *= drive_.gain(c);
        if (envelopeUnheard) {
            envelopeRun_.add(drive_.recentLevel(0, 0), drive_.recentLevel(1, 0));
            if (envelopeRun_.full() || i == frames - 1) envelopeRun_.finish(envelope_, envelopeB, runWeights_);
        } else {
            envelope_.step(drive_.sum(0), drive_.sum(1), envelopeA, envelopeB);
        }

        // Modulation: a factor per line's clock and one for the cutoff.
        float clockFactor[2] = {1.0f, 1.0f};
        cutoffFactor_ = 1.0f;
        if (modulationOn) {
            lfo_.step(wave, lfoIncrement, slowCoefficient_);
            envelope_.blend(g[kSourceBlend]);
            const float lfoShare = 1.0f - g[kSourceBlend];
            float m[2];
            for (int32_t c = 0; c < 2; ++c) {
                const float lfo = lfo_.out(c) * lfoShare;
                m[c] = lfo + envelope_.modulation(c) * inverseDetectorLength;
                m[c] = m[c] < 1.0f ? m[c] : 1.0f;
                clockFactor[c] = math::exp2Polynomial(m[c] * g[kClockDepth]);
            }
            // The filter follows the left channel; full depth spans 3 octaves.
            const float octaves = (envelope_.modulation(0) + lfo_.out(0) * lfoShare) * 3.0f * g[kFilterDepth];
            cutoffFactor_ = math::exp2Polynomial(octaves);
        }

        // The lines.
        float out[2];
        for (int32_t l = 0; l < 2; ++l) clock_[l].push(send[l]);
        if (clocked) {
            const float base = math::exp2((1.0f - g[kClockDepth]) * vcoManual);
            for (int32_t l = 0; l < 2; ++l)
                out[l] = clock_[l].step(line_[l], LineClock::limited(clockFactor[l] * base));
        } else {
            for (int32_t l = 0; l < 2; ++l) out[l] = line_[l].step(send[l]);
        }

        // A waiting output inversion flips where the line's output crosses
        // zero; a previous output of exactly 0 is no crossing.
        for (int32_t l = 0; l < 2; ++l)
            if (flipPending[l] && std::copysign(previousOut_[l], out[l]) != previousOut_[l]) {
                flipPending[l] = false;
                if (outputSignChange_[l].take()) outputSign_[l] = 1.0f - 2.0f * stored_[kDlyLDlyInv + l];
            }

        // Wet signal and feedback taps by the filter's place; without the
        // drive the taps are clipped to -1 .. 1.
        float wet[2];
        for (int32_t l = 0; l < 2; ++l) {
            const bool filtered = filterOn && filterPlace != FilterPlace::Input;
            const float f = filtered ? filter_.process(l, out[l], filterType) : out[l];
            const float tapped = filtered && filterPlace == FilterPlace::Feedback ? f : out[l];
            const float tap = feedbackSign_[l] * tapped;
            feedbackTap_[l] = driveOn ? tap : clippedToUnit(tap);
            wet[l] = outputSign_[l] * f;
            previousOut_[l] = out[l];
        }

        // Mix, reverb, the glide after a delay change, output gain.
        const float wetShare = g[kMix];
        float mixed[2];
        for (int32_t c = 0; c < 2; ++c) {
            mixed[c] = wet[c] * wetShare;
            if (reverbTakesDry) mixed[c] += (1.0f - wetShare) * dry[c];
            mixed[c] += antiDenormal_;
        }
        if (reverbOn) reverb_.step(mixed[0], mixed[1], reverbAmount);
        const bool gliding = jumpCounter_ > 0;
        if (gliding) --jumpCounter_;
        for (int32_t c = 0; c < 2; ++c) {
            if (gliding) mixed[c] = jumpCoefficient_ * previousWet_[c] + (1.0f - jumpCoefficient_) * mixed[c];
            previousWet_[c] = mixed[c];
            if (!reverbTakesDry) mixed[c] += (1.0f - wetShare) * dry[c];
            output(c, i, bypass ? input(c, i) : mixed[c] * g[kOutputGain]);
        }
    }

    // Epilogue. A block that hears no envelope leaves the detector's levels
    // oldest first and the cutoff unmodulated.
    if (envelopeUnheard) {
        if (frames > 0) drive_.keepOldestFirst();
        cutoffFactor_ = 1.0f;
    }
    recoverFiniteState(static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_)));
    for (int32_t l = 0; l < 2; ++l)
        if (fading[l]) feedbackSign_[l] = 1.0f - 2.0f * stored_[kDlyLFbInv + l];
    // In plain mode the anti-alias low-pass is kept settled on the send, so
    // that clocked mode starts without a transient.
    if (!clocked)
        for (int32_t l = 0; l < 2; ++l) antiAlias_.settle(l, clock_[l].lastSend());
    for (Smoothed& s : glide_) s.finish();
}

}  // namespace corvane
