#include "DelayEngine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Maths.h"
#include "Quantities.h"

namespace corvane {

namespace {

constexpr float kMinSampleRate = 4096.0f;
constexpr float kMaxSampleRate = 200000.0f;
constexpr int32_t kMaxLatency = 44100;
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

// min(x, limit) without the library call that std::fmin becomes.
inline float atMost(float x, float limit) { return x < limit ? x : limit; }

}  // namespace

DelayEngine::DelayEngine(const EngineOptions& options, bool wideVectors)
    : options_(options), wideVectors_(wideVectors), sineTable_(options.sineInverted) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        given_[i] = 0.0f;
        stored_[i] = 0.0f;
    }
    given_[kTempo] = 0.35f;
    stored_[kTempo] = 0.35f;

    inputGain_.reset(1.0f);
    outputGain_.reset(1.0f);
    mix_.reset(0.5f);
    feedback_[0].reset(0.0f);
    feedback_[1].reset(0.0f);
    feedbackPan_[0].reset(0.0f);
    feedbackPan_[1].reset(1.0f);
    sourceBlend_.reset(0.0f);
    filterModDepth_.reset(0.0f);
    cutoff_.reset(16000.0f);
    resonance_.reset(0.70710677f);
    clockModDepth_.reset(0.0f);
    driveGain_.reset(1.0f);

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

void DelayEngine::setParameter(int32_t index, float given) {
    if (!isParam(index) || !std::isfinite(given)) return;
    given_[index] = keptValue(index, given);
    const float v = std::clamp(given, 0.0f, 1.0f);
    const float q = appliedValue(index, v);
    const float kept = keptValue(index, v);
    const bool changed = kept != stored_[index];
    stored_[index] = kept;
    applyParameter(index, v, q, changed);
    if (index != kTempo || changed) parameterWrites_.fetch_add(1, std::memory_order_release);
    notify(index, appliedValue(index, given));
}

float DelayEngine::keptValue(int32_t index, float v) const {
    if (options_.timesFollowValues && (index == kDlyLTime || index == kDlyRTime)) return v;
    return storedValue(index, v);
}

void DelayEngine::applyParameter(int32_t index, float v, float q, bool changed) {
    if (options_.timesFollowValues && placesTimes(index)) {
        if (index != kTempo || changed) placeTimesFromValues();
        return;
    }
    switch (index) {
        case kMainIn: inputGain_.target = levelGain(v); break;
        case kMainOut: outputGain_.target = levelGain(v); break;
        case kMainMix: mix_.target = v; break;
        case kDlyLFb: feedback_[0].target = v; break;
        case kDlyRFb: feedback_[1].target = v; break;
        case kDlyLFbPan: feedbackPan_[0].target = v; break;
        case kDlyRFbPan: feedbackPan_[1].target = v; break;
        case kDlyLFbInv:
        case kDlyRFbInv:
            if (changed) feedbackSignChange_[index - kDlyLFbInv].raise();
            break;
        case kModLfoWave:
            if (changed) lfo_.wave = clampedStep(index, q);
            break;
        case kModLfoRate: setLfoRate(); break;
        case kModLfoOffset:
            lfo_.offset = lfoOffsetRadians(v);
            lfo_.spread.raise();
            break;
        case kModLfoInit: lfo_.restart.raise(); break;
        case kModSource: sourceBlend_.target = v; break;
        case kFltMod: filterModDepth_.target = bipolar(v); break;
        case kFltType:
            if (changed) filterType_ = clampedStep(index, q);
            break;
        case kFltCutoff: setCutoffTarget(); break;
        case kFltRes: resonance_.target = std::fmax(v, kMinResonance); break;
        case kVcoManual: vcoManual_ = bipolar(v); break;
        case kVcoMod: clockModDepth_.target = bipolar(v); break;
        case kDlyLDlyInv:
        case kDlyRDlyInv:
            if (changed) outputSignChange_[index - kDlyLDlyInv].raise();
            break;
        case kDrvGain: driveGain_.target = driveGain(v); break;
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
                const int32_t line = index - kDlyLMode;
                lines_[line].mode = static_cast<int32_t>(q);
                if (q != 0.0f) recomputeTempoValues(line == 0 ? kLeftBit : kRightBit);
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
            // Keep the time in ms where the new range allows it.
            LineSettings& line = lines_[index - kDlyLRange];
            const float oldRange = line.rangeMs;
            const float newRange = delayRangeMs(clampedStep(index, q));
            line.rangeMs = newRange;
            setParameter(index == kDlyLRange ? kDlyLTime : kDlyRTime,
                         std::fmin(1.0f, line.timeFraction * oldRange / newRange));
            break;
        }
        case kModLfoMode:
            lfo_.mode = static_cast<int32_t>(q);
            if (q != 0.0f) recomputeTempoValues(kLfoBit);
            break;
        case kModLfoNum:
            lfo_.numerator = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            break;
        case kModLfoDen:
            lfo_.denominator = clampedStep(index, q);
            recomputeTempoValues(kLfoBit);
            break;
        case kDlyLTime:
        case kDlyRTime: {
            const int32_t l = index - kDlyLTime;
            LineSettings& line = lines_[l];
            line.timeFraction = q;
            line.timeMs = line.rangeMs * line.timeFraction;
            line_[l].requestDelay(delaySamples(l));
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
        case kDlyLink: break;  // the controllers that pair left and right read it
        default: break;
    }
}

void DelayEngine::setLfoRate() {
    const float rate = sampleRate_;
    // Rates past half the sample rate only arrive from values outside 0..1;
    // limiting them keeps the phase wrap to one step.
    const float hz = std::fmin(corvane::lfoRateHz(stored_[kModLfoRate]), 0.5f * rate);
    lfo_.rateHz = hz;
    lfo_.increment = hz * kTwoPi / rate;
}

void DelayEngine::setCutoffTarget() {
    cutoff_.target = cutoffHz(stored_[kFltCutoff], sampleRate_);
}

void DelayEngine::setEnvelopeSpeed() {
    const float speedMs = envelopeSpeedMs(stored_[kModEnvSpeed]);
    const float a = math::exp(-kTwoPi * 1000.0f / (speedMs * sampleRate_));
    envelopeA_ = a;
    envelopeB_ = (1.0f - a) / static_cast<float>(detectorLength_);
}

// Note values at the current tempo: the LFO rate first, then the lines.
void DelayEngine::recomputeTempoValues(int32_t which) {
    const float tempo = tempoBpm_;
    if ((which & kLfoBit) && lfo_.mode == 1) {
        float hz = noteRateHz(kLfoNumerators[lfo_.numerator], kNoteDenominators[lfo_.denominator], tempo);
        const bool outOfRange = hz > kMaxLfoRateHz || hz < kMinLfoRateHz;
        hz = std::clamp(hz, kMinLfoRateHz, kMaxLfoRateHz);
        if (listener_) listener_->flagOutOfRange(TempoTarget::Lfo, outOfRange);
        setParameter(kModLfoRate, lfoRateValue(hz));
    }
    if ((which & kLeftBit) && lines_[0].mode == 1) recomputeLine(0);
    if ((which & kRightBit) && lines_[1].mode == 1) recomputeLine(1);
}

void DelayEngine::recomputeLine(int32_t l) {
    LineSettings& line = lines_[l];
    float ms = noteLengthMs(kDelayNumerators[line.numerator], kNoteDenominators[line.denominator], tempoBpm_);
    float rangeValue;
    const bool outOfRange = ms > kMaxDelayMs;
    if (outOfRange) {
        ms = kMaxDelayMs;
        rangeValue = 1.0f;
    } else {
        rangeValue = ms <= kDelayRangesMs[0] ? 0.0f : ms <= kDelayRangesMs[1] ? 0.5f : 1.0f;
    }
    if (listener_) listener_->flagOutOfRange(l == 0 ? TempoTarget::LeftLine : TempoTarget::RightLine, outOfRange);
    setParameter(l == 0 ? kDlyLRange : kDlyRRange, rangeValue);
    setParameter(l == 0 ? kDlyLTime : kDlyRTime, ms / line.rangeMs);
}

void DelayEngine::applyHostTempo(const HostTime& time) {
    if (!time.hasTempo || !std::isfinite(time.tempoBpm)) return;
    setParameter(kTempo, tempoValue(time.tempoBpm));
}

int32_t DelayEngine::delaySamples(int32_t line) const {
    return static_cast<int32_t>(static_cast<double>(sampleRate_) * lines_[line].timeMs * 0.001);
}

// ---------------------------------------------------------------------------
// A whole set of values per run

// As with setParameter, a value out of range counts as the nearest end of
// it, and one that is not finite changes nothing.
void DelayEngine::takeValues(const float* values) {
    keptValid_ = false;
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

void DelayEngine::processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent, float peaks[2]) {
    render({{interleavedStereo, interleavedStereo + 1}, {interleavedStereo, interleavedStereo + 1}, 2, inputSilent,
            false},
           frames, HostTime{}, peaks);
}

// Delay times and the LFO rate from the values as they stand. A free time
// is the range's share; a note value is used as it is, within the longest
// delay, and changes no other parameter. Any thread: the audio thread takes
// the new delays over, gliding only where one changed.
void DelayEngine::placeTimesFromValues() {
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
        line_[l].requestDelay(delaySamples(l));
    }
    lfo_.mode = static_cast<int32_t>(appliedValue(kModLfoMode, stored_[kModLfoMode]));
    lfo_.numerator = clampedStep(kModLfoNum, stored_[kModLfoNum]);
    lfo_.denominator = clampedStep(kModLfoDen, stored_[kModLfoDen]);
    if (lfo_.mode == 1)
        recomputeTempoValues(kLfoBit);
    else
        setLfoRate();
}

// ---------------------------------------------------------------------------
// Lifecycle

void DelayEngine::setSampleRateValues(float rate) {
    sampleRate_ = rate;
    const int32_t intRate = static_cast<int32_t>(rate);
    jumpLength_ = intRate / 10;
    jumpCoefficient_ = math::exp(-kTwoPi * 15.0f / rate);
    slowCoefficient_ = math::exp(-kTwoPi * 30.0f / rate);
    cutoffCeiling_ = 0.36363637f * rate;
    voice_.antiAlias.design(rate);
    detectorLength_ = Drive::lengthForRate(intRate);
    voice_.drive.setLength(detectorLength_);
}

bool DelayEngine::allocateLines() {
    // Five seconds and one sample.
    const int32_t length = 5 * static_cast<int32_t>(static_cast<float>(sampleRate_)) + 1;
    bool ok = true;
    for (DelayLine& line : line_) ok = line.allocate(length) && ok;
    return ok;
}

void DelayEngine::resume(float rate, int32_t latency, const HostTime& time) {
    applyHostTempo(time);
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) rate = kDefaultSampleRate;
    bool ready = buffersReady_;
    if (rate != sampleRate_ || !ready) {
        setSampleRateValues(rate);
        ready = reverb_.allocate(Reverb::maskForRate(rate));
        retuneReverb();
        ready = allocateLines() && ready;
        // Replaces what was asked at the old rate; placed when the state clears.
        for (int32_t l = 0; l < 2; ++l) line_[l].requestDelay(delaySamples(l));
        // Values derived with the old rate follow the new one.
        setLfoRate();
        setCutoffTarget();
        setEnvelopeSpeed();
    }
    if (latency < 1 || latency > kMaxLatency) latency = kDefaultLatency;
    if (latency != meter_.length() || !meter_) ready = meter_.allocate(latency) && ready;
    buffersReady_ = ready && meter_;
    clearAudioState();
}

// Pending sign changes take effect here only: after a resume they still fade
// the feedback and wait for the zero crossing as in any block.
void DelayEngine::suspend() {
    clearAudioState();
    for (int32_t l = 0; l < 2; ++l) {
        if (feedbackSignChange_[l].take()) feedbackSign_[l] = 1.0f - 2.0f * stored_[kDlyLFbInv + l];
        if (outputSignChange_[l].take()) voice_.outputSign[l] = 1.0f - 2.0f * stored_[kDlyLDlyInv + l];
    }
}

void DelayEngine::clearAudioState() {
    keptValid_ = false;
    voice_.jumpCounter = 0;
    for (int32_t l = 0; l < 2; ++l) {
        // A delay asked for meanwhile is in place from the first sample,
        // without the glide of a change under way.
        line_[l].takeRequest();
        if (line_[l]) line_[l].clear();
        voice_.feedbackTap[l] = voice_.previousOut[l] = voice_.previousWet[l] = 0.0f;
        voice_.clock[l].reset();
    }
    if (reverb_) reverb_.clear();
    if (meter_) meter_.clear();
    voice_.drive.reset();
    voice_.envelope.reset();
    voice_.filter.reset();
    voice_.antiAlias.reset();
    voice_.lfo.reset(lfo_.offset);
    lfo_.restart.take();
    lfo_.spread.take();
}

// A state that became infinite or NaN would stay in the loop for good: once
// per block, what holds one starts again from silence. A filter before the
// lines or in their loop has written into them as well.
void DelayEngine::recoverFiniteState() {
    Voice& v = voice_;
    float lineState = v.feedbackTap[0] + v.feedbackTap[1] + v.previousOut[0] + v.previousOut[1] + v.drive.sum[0] +
                      v.drive.sum[1];
    for (int32_t c = 0; c < 2; ++c)
        lineState += v.envelope.envelope(c) + v.envelope.modulation(c) + sum(v.clock[c].sends()) +
                     sum(v.clock[c].reads());
    const bool filterHeld = !v.filter.finite();
    const bool linesHeld = !std::isfinite(lineState) || !v.antiAlias.finite() ||
                           (filterHeld && static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_)) !=
                                              FilterPlace::Output);
    if (filterHeld) v.filter.reset();
    if (linesHeld) {
        for (int32_t l = 0; l < 2; ++l) {
            if (line_[l]) line_[l].clear();
            v.feedbackTap[l] = v.previousOut[l] = 0.0f;
            v.clock[l].reset();
        }
        v.drive.reset();
        v.envelope.reset();
        v.antiAlias.reset();
    }
    if (!std::isfinite(v.previousWet[0] + v.previousWet[1]) || (reverbOn_ && !reverb_.finite())) {
        if (reverb_) reverb_.clear();
        v.previousWet[0] = v.previousWet[1] = 0.0f;
    }
}

// Requests that the audio thread takes over at the start of a block.
void DelayEngine::takeParameterRequests() {
    if (lfo_.restart.take()) voice_.lfo.restart(lfo_.offset);
    if (lfo_.spread.take()) voice_.lfo.spread(lfo_.offset);
    if (reverbRetune_.raised())
        retuneReverb();
    else if (reverbDamping_.take())
        reverb_.setDamping(stored_[kRvbDamp]);
}

// Taps, band-pass and decay for the current type, damping and rate; this
// answers any retune or damping request still waiting.
void DelayEngine::retuneReverb() {
    reverbRetune_.take();
    reverbDamping_.take();
    reverb_.configure(static_cast<ReverbType>(static_cast<int32_t>(reverbType_)), stored_[kRvbDamp], sampleRate_);
}

// ---------------------------------------------------------------------------
// Audio

void DelayEngine::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                                   const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, false}, frames, time, nullptr);
}

void DelayEngine::process(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, true}, frames, time, nullptr);
}

namespace {

// The last write of every output sample: the one place where adding and
// replacing differ.
inline void writeOutput(float* out, int32_t stride, const float* from, int32_t n, bool adding) {
    if (stride != 1) {
        for (int32_t i = 0; i < n; ++i) out[i * stride] = adding ? out[i * stride] + from[i] : from[i];
    } else if (adding) {
        for (int32_t i = 0; i < n; ++i) out[i] += from[i];
    } else {
        for (int32_t i = 0; i < n; ++i) out[i] = from[i];
    }
}

// The feedback matrix: each line's feedback, flushed, moves by its pan towards
// the other line.
inline void feedbackSends(const float tap[2], float fb0, float fb1, float pan0, float pan1, float lineL,
                          float lineR, float& sendL, float& sendR) {
    const float fbL = flushTiny(tap[0] * fb0);
    const float fbR = flushTiny(tap[1] * fb1);
    const float cross = pan0 * fbL + pan1 * fbR;
    sendL = lineL + fbL + fbR - cross;
    sendR = lineR + cross;
}

// A line's output as the tap it feeds back, held by clipping; a single float
// or four at a time.
template <typename T>
inline T clippedTap(float sign, T out) {
    return clippedToUnit(sign * out);
}

// The clock ratio both lines run at before modulation.
inline float clockBase(float depth, float manual) { return math::exp2((1.0f - depth) * manual); }

}  // namespace

// The clock ratio at rest, computed again only when what it depends on
// changes.
float DelayEngine::steadyClockBase(float depth, float manual) {
    if (depth != steadyClockInputs_[0] || manual != steadyClockInputs_[1]) {
        steadyClockInputs_[0] = depth;
        steadyClockInputs_[1] = manual;
        steadyClock_ = clockBase(depth, manual);
    }
    return steadyClock_;
}

void DelayEngine::passThrough(const Frames& io, int32_t frames) {
    for (int32_t c = 0; c < 2; ++c) {
        if (io.silent)
            for (int32_t i = 0; i < frames; ++i) io.out[c][i * io.stride] = io.adding ? io.out[c][i * io.stride] : 0.0f;
        else if (io.adding || io.in[c] != io.out[c])
            for (int32_t i = 0; i < frames; ++i)
                io.out[c][i * io.stride] = io.adding ? io.out[c][i * io.stride] + io.in[c][i * io.stride]
                                                     : io.in[c][i * io.stride];
    }
}

// The end of a block's audio state. In plain mode the line itself holds the
// sends that clocked mode interpolates between: the history is read back once
// per block instead of kept per sample.
template <bool kClocked>
void DelayEngine::keepVoice(int32_t frames) {
    if (!kClocked && frames > 0)
        for (int32_t l = 0; l < 2; ++l) voice_.clock[l].recall(line_[l].cursor());
}

// A block in passes over pieces of it, each through three stages: the input
// stage (input gain and meter); the line loop; the output stage (output sign,
// mix, reverb and the glide to the outputs). The line loop, where the
// feedback makes every sample depend on the ones before, runs one sample at a
// time through every stage that is on. A lean block, with filter, drive,
// modulation and reverb off, runs it instead in runs no longer than the
// shorter delay, so that all a run reads from a line was written before it: a
// run is then a few loops over arrays, and the envelope that nobody hears
// meanwhile follows in one sum per piece. A new delay from the parameter path
// takes effect with the next piece.
struct DelayEngine::Pass {
    static constexpr int32_t kPiece = RunWeights::kLongest;
    static constexpr int32_t kOlderLevels = Drive::kMaxLength - 1;

    struct Arrays;
    Pass(DelayEngine& engine, Block& block, Voice& voice, const Frames& frames, float* peaks, Arrays& a)
        : e(engine), b(block), v(voice), meter(engine.meter_.beginBlock()),
          line{engine.line_[0].cursor(), engine.line_[1].cursor()},
          feedbackSign{engine.feedbackSign_[0], engine.feedbackSign_[1]},
          signWaiting{block.signWaiting[0], block.signWaiting[1]},
          io(frames),
          runPeaks(peaks),
          filterFirst(block.filterOn && block.filterPlace == FilterPlace::Input),
          tapFiltered(block.filterOn && block.filterPlace == FilterPlace::Feedback),
          detectorLength(v.drive.length()),
          inverseDetectorLength(1.0f / static_cast<float>(detectorLength)),
          steadyBase(block.steadyBase),
          dry(a.dry), filtered(a.filtered), raw(a.raw), wetSamples(a.wetSamples), mixed(a.mixed), lfoOut(a.lfoOut),
          result(a.result), taps(a.taps), levels(a.levels), sent(a.sent), got(a.got), source(a.source) {}

    DelayEngine& e;
    // The loops work on a copy of the block's values, an object of its
    // own, which the compiler can keep in registers: stores into the rings
    // or the arrays cannot touch it. The audio state is the engine's own:
    // the loops keep what they carry from sample to sample in locals, and
    // a block of any length saves copying it in and out.
    Block& b;
    Voice& v;
    InputMeter::Cursor meter;
    DelayLine::Cursor line[2];
    const float feedbackSign[2];
    bool signWaiting[2];
    const Frames& io;
    // Largest magnitudes of the dry signal in the block, where asked for.
    float* const runPeaks;
    // The filter at the input, before the anti-alias filter.
    const bool filterFirst;
    const bool tapFiltered;
    const int32_t detectorLength;
    // A power of two: multiplying by the inverse divides exactly.
    const float inverseDetectorLength;
    // Without modulation the clock runs at the manual ratio, the same for
    // both lines: once in step, they stay so.
    const float steadyBase;

    // The piece's arrays, an object of their own: what the loops store into
    // them cannot touch the state above.
    struct Arrays {
        // Per channel: the dry signal, the same past the anti-alias filter,
        // the raw line output, the same past the filter and the output sign,
        // the mix, the LFO.
        float dry[2][kPiece], filtered[2][kPiece], raw[2][kPiece], wetSamples[2][kPiece], mixed[2][kPiece];
        float lfoOut[2][kPiece];
        // What the piece sends to the outputs.
        float result[2][kPiece];
        // Feedback taps of a run, the one from before the run first.
        float taps[2][kPiece + 1];
        // Detector levels after the older ones that their moving sums reach.
        float levels[2][kOlderLevels + kPiece];
        // A unit clock at rest: sends and reads, each after the three before.
        float sent[2][3 + kPiece], got[2][3 + kPiece];
        // The piece's input where it is not one plain array per channel.
        float source[2][kPiece];
    };
    float (*const dry)[kPiece];
    float (*const filtered)[kPiece];
    float (*const raw)[kPiece];
    float (*const wetSamples)[kPiece];
    float (*const mixed)[kPiece];
    float (*const lfoOut)[kPiece];
    float (*const result)[kPiece];
    float (*const taps)[kPiece + 1];
    float (*const levels)[kOlderLevels + kPiece];
    float (*const sent)[3 + kPiece];
    float (*const got)[3 + kPiece];
    float (*const source)[kPiece];
    // Where a piece's wet signal lies: a unit clock at rest leaves it in its
    // read history.
    float* wet[2] = {wetSamples[0], wetSamples[1]};
    // The output sign that the mix applies, for this piece.
    float mixSign[2];
    float* level[2] = {levels[0] + kOlderLevels, levels[1] + kOlderLevels};
    // Where the piece's input and its dry signal lie.
    const float* pieceIn[2];
    float* dryAt[2] = {dry[0], dry[1]};
    // Whether the piece's LFO output is used; otherwise only its phases move.
    bool lfoHeard = true;

    template <bool kRamping>
    static float next(Ramp& r) {
        return kRamping ? r.next() : r.value;
    }
    // Unless the filter sits before it, under modulation, the anti-alias
    // filter only sees the dry signal and runs over a piece at a time.
    template <bool kClocked>
    bool antiAliasAhead() const {
        return kClocked && !filterFirst;
    }
    template <bool kClocked>
    const float* lineIn(int32_t c) const {
        return kClocked ? filtered[c] : dryAt[c];
    }

    // Input stage: input gain and meter, the delay asked for meanwhile, the
    // anti-alias filter where it runs a piece at a time, and the LFO.
    template <bool kRamping, bool kClocked, bool kLean>
    void input(int32_t start, int32_t n) {
        for (int32_t c = 0; c < 2; ++c) {
            if (io.stride == 1 && !io.silent) {
                pieceIn[c] = io.in[c] + start;
                continue;
            }
            const float* from = io.in[c] + static_cast<ptrdiff_t>(start) * io.stride;
            for (int32_t i = 0; i < n; ++i) source[c][i] = io.silent ? 0.0f : from[i * io.stride];
            pieceIn[c] = source[c];
        }
        // Where nothing filters it in place afterwards, the dry signal goes
        // straight into the meter's ring where it fits there.
        const bool inMeter = kLean && meter.measureInPlace(n, dryAt[0], dryAt[1]);
        if (!inMeter) {
            dryAt[0] = dry[0];
            dryAt[1] = dry[1];
        }
        // The dry signal never overlaps the input, nor the piece's copy of it.
        // An input sample that is not finite counts as silence (x - x is 0
        // for every other), so that it cannot stay in the lines.
        const float* __restrict inL = pieceIn[0];
        const float* __restrict inR = pieceIn[1];
        float* __restrict dryL = dryAt[0];
        float* __restrict dryR = dryAt[1];
        Ramp gain = b.inputGain;
#pragma GCC ivdep
        for (int32_t i = 0; i < n; ++i) {
            const float gIn = next<kRamping>(gain);
            const float l = inL[i] * gIn, r = inR[i] * gIn;
            dryL[i] = l - l == 0.0f ? l : 0.0f;
            dryR[i] = r - r == 0.0f ? r : 0.0f;
        }
        b.inputGain = gain;
        if (inMeter)
            meter.wroteInPlace(n);
        else
            meter.run(dryL, dryR, n);
        if (runPeaks)
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i) {
                    const float m = std::fabs(dryAt[c][i]);
                    runPeaks[c] = m > runPeaks[c] ? m : runPeaks[c];
                }
        bool glide = false;
        for (int32_t l = 0; l < 2; ++l) {
            const int32_t was = line[l].delay();
            if (e.line_[l].takeRequest(line[l]))
                glide = glide || !e.options_.timesFollowValues || line[l].delay() != was;
        }
        if (glide) v.jumpCounter = e.jumpLength_;
        if (antiAliasAhead<kClocked>()) v.antiAlias.process(dryAt[0], dryAt[1], filtered[0], filtered[1], n);
        lfoHeard = lfoReachesLines<kRamping, kClocked>();
        if (b.modulationOn && lfoHeard)
            v.lfo.run(b.wave, b.lfoIncrement, e.slowCoefficient_, e.sineTable_, lfoOut[0], lfoOut[1], n);
        else if (b.modulationOn)
            v.lfo.skip(b.wave, b.lfoIncrement, e.slowCoefficient_, e.sineTable_, n);
    }
    // At a cutoff depth that stays 0, and with clocks that stay at rest or
    // none, the LFO changes nothing: its share of the cutoff, (m + lfo) 3 0,
    // is 0, or NaN where the envelope's m alone makes it so, since adding an
    // |lfo| <= 1 cannot carry a finite m past the largest float.
    template <bool kRamping, bool kClocked>
    bool lfoReachesLines() const {
        const bool noDepth = b.filterDepth.value == 0.0f && b.filterDepth.step == 0.0f;
        return !(noDepth && (!kClocked || clocksStayAtRest<kRamping>()));
    }

    // Samples [at, at + n) of the piece into the lines: the feedback matrix,
    // the detector levels, the sends.
    template <bool kRamping, bool kClocked>
    void sendRun(int32_t at, int32_t n, float* __restrict sendL, float* __restrict sendR) {
        const float* __restrict inL = lineIn<kClocked>(0) + at;
        const float* __restrict inR = lineIn<kClocked>(1) + at;
        const float* __restrict tapL = taps[0];
        const float* __restrict tapR = taps[1];
        float* __restrict levelL = level[0] + at;
        float* __restrict levelR = level[1] + at;
        Ramp feedback0 = b.feedback[0], feedback1 = b.feedback[1], pan0 = b.pan[0], pan1 = b.pan[1];
        Ramp driveGain = b.driveGain;
        // The sends, levels, taps and inputs are arrays of their own: no
        // check for overlaps before the loop.
#pragma GCC ivdep
        for (int32_t i = 0; i < n; ++i) {
            const float fb0 = next<kRamping>(feedback0), fb1 = next<kRamping>(feedback1);
            const float p0 = next<kRamping>(pan0), p1 = next<kRamping>(pan1);
            const float dGain = next<kRamping>(driveGain);
            const float tap[2] = {tapL[i], tapR[i]};
            float sL, sR;
            feedbackSends(tap, fb0, fb1, p0, p1, inL[i], inR[i], sL, sR);
            sendL[i] = sL;
            sendR[i] = sR;
            levelL[i] = std::fabs(sL) * dGain;
            levelR[i] = std::fabs(sR) * dGain;
        }
        if (kRamping) {
            b.feedback[0] = feedback0;
            b.feedback[1] = feedback1;
            b.pan[0] = pan0;
            b.pan[1] = pan1;
            b.driveGain = driveGain;
        }
    }
    // The taps that a run's raw outputs leave for the next samples. Without
    // the drive the loop is held by clipping the taps.
    void tapRun(int32_t c, const float* rawOut, int32_t n) {
        const float* __restrict w = rawOut;
        float* __restrict t = taps[c] + 1;
        const float sign = feedbackSign[c];
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) storeQuad(t + i, clippedTap(sign, loadQuad(w + i)));
        for (; i < n; ++i) t[i] = clippedTap(sign, w[i]);
    }
    static void advance(DelayLine::Cursor& l, int32_t n) {
        if ((l.read += n) == l.length) l.read = 0;
        if ((l.write += n) == l.length) l.write = 0;
    }
    // Plain lines: each sample is written, then read.
    template <bool kRamping, bool kClocked>
    void plainRun(int32_t at, int32_t n, bool sameSample) {
        if (sameSample)
            sendRun<kRamping, kClocked>(at, n, line[0].ring + line[0].write, line[1].ring + line[1].write);
        for (int32_t c = 0; c < 2; ++c) {
            const float* from = line[c].ring + line[c].read;
            if (wet[c] + at != from) std::copy(from, from + n, wet[c] + at);
            tapRun(c, from, n);
        }
        if (!sameSample)
            sendRun<kRamping, kClocked>(at, n, line[0].ring + line[0].write, line[1].ring + line[1].write);
    }
    // A unit clock at rest: the step of each sample writes the send history
    // at t = 1, then shifts in what it reads; the output is the read history
    // at t = 0. Either end of the interpolation is one neighbour, the send
    // before the last and the read before the last, so the wet signal is the
    // read history one sample on.
    template <bool kRamping>
    void unitRun(int32_t at, int32_t n, bool sameSample) {
        auto writes = [&] {
            for (int32_t c = 0; c < 2; ++c)
                std::copy(sent[c] + at + 2, sent[c] + at + 2 + n, line[c].ring + line[c].write);
        };
        if (sameSample) {
            sendRun<kRamping, true>(at, n, sent[0] + 3 + at, sent[1] + 3 + at);
            writes();
        }
        for (int32_t c = 0; c < 2; ++c) {
            const float* from = line[c].ring + line[c].read;
            std::copy(from, from + n, got[c] + 3 + at);
            tapRun(c, wet[c] + at, n);
        }
        if (!sameSample) {
            sendRun<kRamping, true>(at, n, sent[0] + 3 + at, sent[1] + 3 + at);
            writes();
        }
    }
    // Any other clock, one sample at a time.
    template <bool kRamping>
    void clockedRun(int32_t n) {
        ClockedLine* clock = v.clock;
        const bool oneClock = clock[0].sharesClockWith(clock[1]);
        float send[2];
        for (int32_t i = 0; i < n; ++i) {
            sendRun<kRamping, true>(i, 1, &send[0], &send[1]);
            clock[0].push(send[0]);
            clock[1].push(send[1]);
            const float base = kRamping ? clockBase(next<kRamping>(b.clockDepth), b.vcoManual) : steadyBase;
            if (oneClock) {
                ClockedLine::runTogether(clock[0], clock[1], line[0], line[1], base, wet[0][i], wet[1][i]);
            } else {
                const float rL = clock[0].advance(base);
                const float rR = clock[1].advance(base);
                wet[0][i] = clock[0].run(line[0], rL);
                wet[1][i] = clock[1].run(line[1], rR);
            }
            for (int32_t c = 0; c < 2; ++c) taps[c][0] = clippedTap(feedbackSign[c], wet[c][i]);
        }
    }

    // The line loop of a lean block: the lines, the clocks and the feedback
    // taps in runs, then the envelope from the detector levels.
    template <bool kRamping, bool kClocked>
    void leanLines(int32_t n) {
        ClockedLine* clock = v.clock;
        float* tap = v.feedbackTap;
        Drive& drive = v.drive;
        taps[0][0] = tap[0];
        taps[1][0] = tap[1];
        const bool unitClock = kRamping ? b.vcoManual == 0.0f : steadyBase == 1.0f;
        const bool unitRest = kClocked && unitClock && clock[0].atUnitRest() && clock[1].atUnitRest();
        for (int32_t c = 0; c < 2; ++c) wet[c] = unitRest ? got[c] + 1 : wetSamples[c];
        if (kClocked && !unitRest) {
            clockedRun<kRamping>(n);
        } else {
            if (unitRest)
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t k = 0; k < 3; ++k) {
                        sent[c][k] = clock[c].sends()[k + 1];
                        got[c][k] = clock[c].reads()[k + 1];
                    }
            for (int32_t at = 0; at < n;) {
                int32_t run = n - at;
                bool sameSample = false;
                for (const DelayLine::Cursor& l : line) {
                    const int32_t delay = l.write >= l.read ? l.write - l.read : l.write - l.read + l.length;
                    sameSample = sameSample || delay == 0;
                    run = std::min({run, delay > 0 ? delay : 1, l.length - l.read, l.length - l.write});
                }
                // A piece that is one run of plain lines reads its wet signal
                // where it lies in the lines, unless an output inversion
                // waits to be applied to it.
                if (!unitRest && run == n)
                    for (int32_t c = 0; c < 2; ++c)
                        if (!signWaiting[c]) wet[c] = line[c].ring + line[c].read;
                if (unitRest)
                    unitRun<kRamping>(at, run, sameSample);
                else
                    plainRun<kRamping, kClocked>(at, run, sameSample);
                for (int32_t c = 0; c < 2; ++c) {
                    taps[c][0] = taps[c][run];
                    advance(line[c], run);
                }
                at += run;
            }
            if (unitRest)
                for (int32_t c = 0; c < 2; ++c)
                    clock[c].keepHistories(loadQuad(sent[c] + n - 1), loadQuad(got[c] + n - 1));
        }
        tap[0] = taps[0][0];
        tap[1] = taps[1][0];

        // The envelope from the detector levels; the detector keeps the last.
        for (int32_t c = 0; c < 2; ++c) drive.recent(c, level[c] - (detectorLength - 1));
        v.envelope.follow(level[0], level[1], n, b.envelopeB, e.envelopeWeights_);
        for (int32_t c = 0; c < 2; ++c) drive.keepNewest(c, level[c] + n - detectorLength);
    }

    // How the full line loop runs the lines: plain, on clocks that move, or
    // on unit clocks that stay at rest for the whole piece.
    enum class LineClock { Plain, Moving, UnitRest };

    // A steady unit clock that nothing modulates stays at rest: its factor
    // from the modulation is exactly 1, since the modulation sum is finite
    // or the bound of 1 where it is not, and 2^(m 0) is 1.
    template <bool kRamping>
    bool clocksStayAtRest() const {
        const bool unitBase = kRamping ? b.vcoManual == 0.0f : steadyBase == 1.0f;
        const bool unmodulated = !b.modulationOn || (b.clockDepth.value == 0.0f && b.clockDepth.step == 0.0f);
        return unitBase && unmodulated && v.clock[0].atUnitRest() && v.clock[1].atUnitRest();
    }

    // The line loop with every stage that is on, one sample at a time.
    template <bool kRamping, bool kClocked>
    void fullLines(int32_t n) {
        if (!kClocked)
            fullRun<kRamping, LineClock::Plain>(n);
        else if (clocksStayAtRest<kRamping>())
            fullRun<kRamping, LineClock::UnitRest>(n);
        else
            fullRun<kRamping, LineClock::Moving>(n);
    }

    // What the loop carries from sample to sample is copied into locals and
    // back, both channels in the lanes of a pair: the compiler keeps them in
    // registers, as stores into the rings and the piece's arrays cannot touch
    // them.
    template <bool kRamping, LineClock kClock>
    void fullRun(int32_t n) {
        constexpr bool kClocked = kClock != LineClock::Plain;
        Drive::Cursor drive = v.drive.cursor();
        EnvelopeFollower envelope = v.envelope;
        StateVariableFilter filter = v.filter;
        AntiAlias antiAlias = v.antiAlias;
        ClockedLine clockL = v.clock[0], clockR = v.clock[1];
        DelayLine::Cursor lineL = line[0], lineR = line[1];
        Pair tap = {v.feedbackTap[0], v.feedbackTap[1]};
        float cutoffFactor = v.cutoffFactor;
        Ramp feedback0 = b.feedback[0], feedback1 = b.feedback[1], pan0 = b.pan[0], pan1 = b.pan[1];
        Ramp source = b.source, filterDepth = b.filterDepth, cutoff = b.cutoff, resonance = b.resonance;
        Ramp clockDepth = b.clockDepth, driveGain = b.driveGain;
        const bool filterOn = b.filterOn, driveOn = b.driveOn, modulationOn = b.modulationOn;
        const FilterType filterType = b.filterType;
        const FilterPlace filterPlace = b.filterPlace;
        const float envelopeA = b.envelopeA, envelopeB = b.envelopeB, vcoManual = b.vcoManual;
        const float cutoffCeiling = e.cutoffCeiling_;
        const float rate = e.sampleRate_;
        const float inverseLength = inverseDetectorLength;
        const Pair sign = {feedbackSign[0], feedbackSign[1]};
        const float base = steadyBase;
        const bool tapAfterFilter = tapFiltered, aheadOfLines = antiAliasAhead<kClocked>();
        const bool lfoUsed = kClock == LineClock::Moving || lfoHeard;
        float* __restrict dryL = dry[0];
        float* __restrict dryR = dry[1];
        const float* __restrict aheadL = filtered[0];
        const float* __restrict aheadR = filtered[1];
        const float* __restrict lfoL = lfoOut[0];
        const float* __restrict lfoR = lfoOut[1];
        float* __restrict rawL = raw[0];
        float* __restrict rawR = raw[1];
        float* __restrict wetL = wetSamples[0];
        float* __restrict wetR = wetSamples[1];
        if (filterOn) filter.setRate(rate);
        UnitRestPair rest(clockL, clockR);
        float lastBlend = 0.0f;
        // Sample i; on unit clocks at rest, sample k of a stretch.
        auto sample = [&](int32_t i, const UnitRestPair::Stretch& stretch, int32_t k) {
            const float fb0 = next<kRamping>(feedback0), fb1 = next<kRamping>(feedback1);
            const float p0 = next<kRamping>(pan0), p1 = next<kRamping>(pan1);
            const float blend = next<kRamping>(source);
            const float fDepth = next<kRamping>(filterDepth);
            const float fCutoff = next<kRamping>(cutoff);
            const float fRes = next<kRamping>(resonance);
            const float cDepth = next<kRamping>(clockDepth);
            const float dGain = next<kRamping>(driveGain);

            // The cutoff follows the modulation of the previous sample. At the
            // input the filter takes the dry signal of the mix too.
            if (filterOn) {
                filter.flushDenormals();
                filter.setCoefficients(atMost(fCutoff * cutoffFactor, cutoffCeiling), fRes);
                if (filterPlace == FilterPlace::Input) {
                    const Pair x = filter.process(Pair{dryL[i], dryR[i]}, filterType);
                    dryL[i] = x[0];
                    dryR[i] = x[1];
                }
            }
            Pair lineIn;
            if (aheadOfLines) {
                lineIn = Pair{aheadL[i], aheadR[i]};
            } else {
                lineIn = Pair{dryL[i], dryR[i]};
                if (kClocked) lineIn = antiAlias.process(lineIn);
            }

            const float taps[2] = {tap[0], tap[1]};
            Pair send;
            feedbackSends(taps, fb0, fb1, p0, p1, lineIn[0], lineIn[1], send[0], send[1]);
            drive.detect(send, dGain);
            if (driveOn) send *= drive.gains();
            envelope.tick(drive.sum, envelopeA, envelopeB);

            Quad clock = splat(1.0f);  // the lines' factors in the low lanes
            cutoffFactor = 1.0f;
            if (modulationOn && kClock == LineClock::UnitRest && !lfoUsed) {
                // The left lane's modulation alone reaches the cutoff, and the
                // LFO adds nothing to it: both lanes blend once, at the end.
                lastBlend = blend;
                const float modulation = (envelope.envelope(0) - 0.5f) * blend * 2.0f;
                const float cutoffOctaves = modulation * 3.0f * fDepth;
                cutoffFactor = cutoffOctaves == 0.0f ? 1.0f : exp2Lanes(splat(cutoffOctaves))[0];
            } else if (modulationOn) {
                envelope.blend(blend);
                const float lfoShare = 1.0f - blend;
                const Pair lfo = lfoUsed ? Pair{lfoL[i], lfoR[i]} * lfoShare : Pair{};
                const float cutoffOctaves = (envelope.modulation(0) + lfo[0]) * 3.0f * fDepth;
                if (kClock == LineClock::UnitRest) {
                    // 2^0 is exactly 1: without a depth, 2^x is left out.
                    cutoffFactor = cutoffOctaves == 0.0f ? 1.0f : exp2Lanes(splat(cutoffOctaves))[0];
                } else {
                    // The clocks' lanes stay in a quad on their way to 2^x,
                    // the cutoff's above them, so that few shuffles lie on
                    // the chain from one sample to the next.
                    const Quad m = atMost(widened(lfo + envelope.modulations() * inverseLength), 1.0f);
                    const Quad factors = exp2Lanes(lowAndHigh(m * cDepth, splat(cutoffOctaves)));
                    clock = factors;
                    cutoffFactor = factors[2];
                }
            }

            Pair out;
            if (kClock == LineClock::UnitRest) {
                out = rest.step(send, stretch, k);
            } else if (kClocked) {
                clockL.push(send[0]);
                clockR.push(send[1]);
                const float ratio = kRamping ? clockBase(cDepth, vcoManual) : base;
                const Quad ratios = ClockedLine::limited(clock * ratio);
                out = Pair{clockL.tick(lineL, ratios[0]), clockR.tick(lineR, ratios[1])};
            } else {
                out = Pair{lineL.tick(send[0]), lineR.tick(send[1])};
            }
            const Pair filteredOut =
                filterOn && filterPlace != FilterPlace::Input ? filter.process(out, filterType) : out;
            const Pair o = tapAfterFilter ? filteredOut : out;
            tap = driveOn ? sign * o : clippedToUnit(sign * o);
            rawL[i] = out[0];
            rawR[i] = out[1];
            wetL[i] = filteredOut[0];
            wetR[i] = filteredOut[1];
        };
        if constexpr (kClock == LineClock::UnitRest) {
            // In stretches that no cursor wraps in.
            for (int32_t i = 0; i < n;) {
                const UnitRestPair::Stretch stretch = UnitRestPair::stretch(lineL, lineR, n - i);
                for (int32_t k = 0; k < stretch.length; ++k) sample(i + k, stretch, k);
                i += stretch.length;
                advance(lineL, stretch.length);
                advance(lineR, stretch.length);
            }
            rest.keep(clockL, clockR);
            if (modulationOn && !lfoUsed && n > 0) envelope.blend(lastBlend);
        } else {
            for (int32_t i = 0; i < n; ++i) sample(i, UnitRestPair::Stretch{}, 0);
        }
        v.drive.keep(drive);
        v.envelope = envelope;
        v.filter = filter;
        v.antiAlias = antiAlias;
        v.clock[0] = clockL;
        v.clock[1] = clockR;
        line[0] = lineL;
        line[1] = lineR;
        v.feedbackTap[0] = tap[0];
        v.feedbackTap[1] = tap[1];
        v.cutoffFactor = cutoffFactor;
        if (kRamping) {
            b.feedback[0] = feedback0;
            b.feedback[1] = feedback1;
            b.pan[0] = pan0;
            b.pan[1] = pan1;
            b.source = source;
            b.filterDepth = filterDepth;
            b.cutoff = cutoff;
            b.resonance = resonance;
            b.clockDepth = clockDepth;
            b.driveGain = driveGain;
        }
    }

    // A waiting output inversion flips where the raw output crosses zero;
    // without one the mix applies the output sign.
    void outputSigns(const float* const* rawOut, int32_t n) {
        for (int32_t l = 0; l < 2; ++l) {
            const float* r = rawOut[l];
            float* w = wet[l];
            float before = v.previousOut[l];
            if (n > 0) v.previousOut[l] = r[n - 1];
            mixSign[l] = v.outputSign[l];
            if (!signWaiting[l]) continue;
            mixSign[l] = 1.0f;
            int32_t flipAt = n;
            for (int32_t i = 0; i < n && flipAt == n; ++i) {
                if (std::copysign(before, r[i]) != before) flipAt = i;
                before = r[i];
            }
            for (int32_t i = 0; i < flipAt; ++i) w[i] *= v.outputSign[l];
            if (flipAt < n) {
                signWaiting[l] = false;
                if (e.outputSignChange_[l].take()) v.outputSign[l] = 1.0f - 2.0f * e.stored_[kDlyLDlyInv + l];
                for (int32_t i = flipAt; i < n; ++i) w[i] *= v.outputSign[l];
            }
        }
    }

    // Output stage: the mix, the reverb on it, then the glide after a delay
    // change, which is a recursion and runs on its own before the rest.
    // Without the reverb the mix goes straight on to the outputs.
    template <bool kRamping>
    void output(int32_t start, int32_t n) {
        const float* inL = pieceIn[0];
        const float* inR = pieceIn[1];
        float* outL = io.out[0] + static_cast<ptrdiff_t>(start) * io.stride;
        float* outR = io.out[1] + static_cast<ptrdiff_t>(start) * io.stride;
        const float pieceDenormal = v.antiDenormal;
        const bool reverbTakesDry = b.reverbTakesDry, bypass = b.bypass;
        // The piece's own arrays, which the outputs never overlap.
        const float* __restrict wetL = wet[0];
        const float* __restrict wetR = wet[1];
        const float* __restrict dryL = dryAt[0];
        const float* __restrict dryR = dryAt[1];
        float* __restrict mixedL = mixed[0];
        float* __restrict mixedR = mixed[1];
        const float signL = mixSign[0], signR = mixSign[1];
        // Each choice a constant of its own loop: `takesDry` (the reverb
        // takes the dry signal), `reverb`, `gliding`.
        auto mix = [&](int32_t i, float wetShare, float& mL, float& mR, auto takesDry) {
            const float denormal = (i & 1) ? pieceDenormal : -pieceDenormal;
            mL = wetL[i] * (wetShare * signL);
            mR = wetR[i] * (wetShare * signR);
            if constexpr (decltype(takesDry)::value) {
                mL += (1.0f - wetShare) * dryL[i];
                mR += (1.0f - wetShare) * dryR[i];
            }
            mL += denormal;
            mR += denormal;
        };
        const bool throughReverb = b.reverbOn;
        Ramp mixFirst = b.mix, mixAgain = b.mix;
        if (throughReverb) {
            if (reverbTakesDry)
                for (int32_t i = 0; i < n; ++i)
                    mix(i, next<kRamping>(mixFirst), mixedL[i], mixedR[i], std::true_type{});
            else
                for (int32_t i = 0; i < n; ++i)
                    mix(i, next<kRamping>(mixFirst), mixedL[i], mixedR[i], std::false_type{});
            e.reverb_.process(mixedL, mixedR, n, b.reverbAmount);
        }
        if (n & 1) v.antiDenormal = -v.antiDenormal;

        float* __restrict resultL = result[0];
        float* __restrict resultR = result[1];
        Ramp gain = b.outputGain;
        float previousWet0 = v.previousWet[0], previousWet1 = v.previousWet[1];
        const float jumpCoefficient = e.jumpCoefficient_;
        auto finishSample = [&](int32_t i, auto gliding, auto reverb, auto takesDry, auto store) {
            const float gOut = next<kRamping>(gain);
            const float wetShare = next<kRamping>(mixAgain);
            float mL, mR;
            if constexpr (decltype(reverb)::value) {
                mL = mixedL[i];
                mR = mixedR[i];
            } else {
                mix(i, wetShare, mL, mR, takesDry);
            }
            if constexpr (decltype(gliding)::value) {
                mL = jumpCoefficient * previousWet0 + (1.0f - jumpCoefficient) * mL;
                mR = jumpCoefficient * previousWet1 + (1.0f - jumpCoefficient) * mR;
            }
            previousWet0 = mL;
            previousWet1 = mR;
            if constexpr (!decltype(takesDry)::value) {
                mL += (1.0f - wetShare) * dryL[i];
                mR += (1.0f - wetShare) * dryR[i];
            }
            store(i, mL * gOut, mR * gOut);
        };
        const int32_t glide = v.jumpCounter < n ? v.jumpCounter : n;
        auto finish = [&](auto store) {
            auto each = [&](auto reverb, auto takesDry) {
                for (int32_t i = 0; i < glide; ++i) finishSample(i, std::true_type{}, reverb, takesDry, store);
                // The host's outputs never overlap the piece's arrays.
#pragma GCC ivdep
                for (int32_t i = glide; i < n; ++i) finishSample(i, std::false_type{}, reverb, takesDry, store);
            };
            if (throughReverb) {
                if (reverbTakesDry)
                    each(std::true_type{}, std::true_type{});
                else
                    each(std::true_type{}, std::false_type{});
            } else {
                if (reverbTakesDry)
                    each(std::false_type{}, std::true_type{});
                else
                    each(std::false_type{}, std::false_type{});
            }
        };
        // Plain channel arrays take the samples as they are finished; the
        // rest goes out from the piece's copy. Bypassed, every stage has run
        // all the same, and the input goes out.
        if (bypass || io.stride != 1) {
            finish([&](int32_t i, float l, float r) {
                resultL[i] = l;
                resultR[i] = r;
            });
            writeOutput(outL, io.stride, bypass ? inL : resultL, n, io.adding);
            writeOutput(outR, io.stride, bypass ? inR : resultR, n, io.adding);
        } else if (io.adding) {
            finish([&](int32_t i, float l, float r) {
                outL[i] += l;
                outR[i] += r;
            });
        } else {
            finish([&](int32_t i, float l, float r) {
                outL[i] = l;
                outR[i] = r;
            });
        }
        v.jumpCounter -= glide;
        b.outputGain = gain;
        b.mix = mixAgain;
        v.previousWet[0] = previousWet0;
        v.previousWet[1] = previousWet1;
    }

};

template <bool kRamping, bool kClocked, bool kLean>
void DelayEngine::runPieces(const Frames& io, int32_t frames, const Block& block, float* runPeaks) {
    Block values = block;
    Pass::Arrays arrays;
    Pass p(*this, values, voice_, io, runPeaks, arrays);
    if (kLean) envelopeWeights_.update(block.envelopeA, p.detectorLength);
    for (int32_t start = 0; start < frames; start += Pass::kPiece) {
        const int32_t n = frames - start < Pass::kPiece ? frames - start : Pass::kPiece;
        p.input<kRamping, kClocked, kLean>(start, n);
        if constexpr (kLean)
            p.leanLines<kRamping, kClocked>(n);
        else
            p.fullLines<kRamping, kClocked>(n);
        const float* rawOut[2] = {kLean ? p.wet[0] : p.raw[0], kLean ? p.wet[1] : p.raw[1]};
        p.outputSigns(rawOut, n);
        p.output<kRamping>(start, n);
    }

    meter_.endBlock(p.meter);
    line_[0].keep(p.line[0]);
    line_[1].keep(p.line[1]);
    if (kLean) voice_.cutoffFactor = 1.0f;
    keepVoice<kClocked>(frames);
}

// Each variant with all it calls in line: for the baseline instruction set,
// and for processors with wide lanes (AVX2 on x86), where the loops over
// arrays of a lean block take eight lanes at a time. A full block runs one sample at a time and gains
// nothing from the wider lanes.
template <bool kRamping, bool kClocked, bool kLean>
[[gnu::flatten]] void DelayEngine::runBaseline(const Frames& io, int32_t frames, const Block& block,
                                               float* runPeaks) {
    runPieces<kRamping, kClocked, kLean>(io, frames, block, runPeaks);
}

template <bool kRamping, bool kClocked>
[[gnu::flatten, CORVANE_WIDE_LANES]] void DelayEngine::runWide(const Frames& io, int32_t frames, const Block& block,
                                                               float* runPeaks) {
    runPieces<kRamping, kClocked, true>(io, frames, block, runPeaks);
}

bool DelayEngine::hasWideVectors() { return hasWideLanes(); }

void DelayEngine::takeOver(Block& b, int32_t frames, const bool fading[2]) {
    const float invFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    b.inputGain = inputGain_.begin(invFrames);
    b.outputGain = outputGain_.begin(invFrames);
    b.mix = mix_.begin(invFrames);
    for (int32_t l = 0; l < 2; ++l) {
        b.feedback[l] = fading[l] ? feedback_[l].rampTo(0.0f, invFrames) : feedback_[l].begin(invFrames);
        b.pan[l] = feedbackPan_[l].begin(invFrames);
    }
    b.source = sourceBlend_.begin(invFrames);
    b.filterDepth = filterModDepth_.begin(invFrames);
    b.cutoff = cutoff_.begin(invFrames);
    b.resonance = resonance_.begin(invFrames);
    b.clockDepth = clockModDepth_.begin(invFrames);
    b.driveGain = driveGain_.begin(invFrames);
    b.clocked = clocked_;
    b.filterOn = filterOn_;
    b.driveOn = driveOn_;
    b.modulationOn = modulationOn_;
    b.reverbOn = reverbOn_ && reverb_;
    b.bypass = bypass_;
    b.reverbTakesDry = reverbTakesDry_;
    b.filterType = static_cast<FilterType>(static_cast<int32_t>(filterType_));
    b.filterPlace = static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_));
    b.wave = static_cast<LfoWave>(static_cast<int32_t>(lfo_.wave));
    b.lfoIncrement = lfo_.increment;
    b.vcoManual = vcoManual_;
    b.envelopeA = envelopeA_;
    b.envelopeB = envelopeB_;
    b.reverbAmount = reverbAmount_;
    for (int32_t l = 0; l < 2; ++l) b.signWaiting[l] = outputSignChange_[l].raised();
    b.steadyBase = b.clocked ? steadyClockBase(b.clockDepth.value, b.vcoManual) : 1.0f;
}

void DelayEngine::render(const Frames& io, int32_t frames, const HostTime& time, float* runPeaks) {
    if (frames < 0) frames = 0;
    if (!buffersReady_) {
        passThrough(io, frames);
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
        if (outputSignChange_[l].take()) voice_.outputSign[l] = 1.0f - 2.0f * stored_[kDlyLDlyInv + l];
    }
    voice_.drive.beginBlock();
    applyHostTempo(time);
    voice_.lfo.armRestart(time.hasPosition ? sampleHoldCountdown(time.positionQuarters, lfo_.numerator, tempoBpm_,
                                                               static_cast<int32_t>(static_cast<float>(sampleRate_)))
                                         : -1);
    takeParameterRequests();

    // A block that nothing was written for since the last one takes over
    // the same values: settled ramps, no sign change under way.
    const uint32_t writes = parameterWrites_.load(std::memory_order_acquire);
    const bool reused = keptValid_ && writes == keptWrites_ && !fading[0] && !fading[1];
    bool ramping = false;
    Block& b = kept_;
    if (!reused) {
        takeOver(b, frames, fading);
        bool settled = true;
        for (const Smoothed* s : gliding()) settled = settled && s->settled();
        for (const Ramp* r : {&b.inputGain, &b.outputGain, &b.mix, &b.feedback[0], &b.feedback[1], &b.pan[0],
                              &b.pan[1], &b.source, &b.filterDepth, &b.cutoff, &b.resonance, &b.clockDepth,
                              &b.driveGain})
            ramping = ramping || r->step != 0.0f;
        keptValid_ = settled && !fading[0] && !fading[1] && !b.signWaiting[0] && !b.signWaiting[1];
        keptWrites_ = writes;
    }
    const bool clocked = b.clocked;
    const bool lean = !(b.filterOn || b.driveOn || b.modulationOn || b.reverbOn);
    using Run = void (DelayEngine::*)(const Frames&, int32_t, const Block&, float*);
    using Engine = DelayEngine;
    // By lean and wide, ramping, clocked.
    static constexpr Run kRuns[3][2][2] = {
        {{&Engine::runBaseline<false, false, false>, &Engine::runBaseline<false, true, false>},
         {&Engine::runBaseline<true, false, false>, &Engine::runBaseline<true, true, false>}},
        {{&Engine::runBaseline<false, false, true>, &Engine::runBaseline<false, true, true>},
         {&Engine::runBaseline<true, false, true>, &Engine::runBaseline<true, true, true>}},
        {{&Engine::runWide<false, false>, &Engine::runWide<false, true>},
         {&Engine::runWide<true, false>, &Engine::runWide<true, true>}}};
    const int32_t kind = lean ? (wideVectors_ ? 2 : 1) : 0;
    (this->*kRuns[kind][ramping][clocked])(io, frames, b, runPeaks);

    // Epilogue.
    recoverFiniteState();
    for (int32_t l = 0; l < 2; ++l)
        if (fading[l]) feedbackSign_[l] = 1.0f - 2.0f * stored_[kDlyLFbInv + l];
    // A plain-mode block leaves the anti-alias filter settled on the send,
    // so that clocked mode starts without a transient.
    if (!clocked) {
        voice_.antiAlias.settle(0, voice_.clock[0].sends()[3]);
        voice_.antiAlias.settle(1, voice_.clock[1].sends()[3]);
    }
    if (!reused)
        for (Smoothed* s : gliding()) s->finish();
}

}  // namespace corvane
