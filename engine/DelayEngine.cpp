// Construction and the lifecycle: sample rate, buffers, resume and suspend,
// and the audio state cleared or recovered.
#include "engine/DelayEngine.h"

#include <cmath>

#include "params/Maths.h"

namespace corvane {

namespace {

constexpr float kMinSampleRate = 4096.0f;
constexpr float kMaxSampleRate = 200000.0f;
constexpr int32_t kMaxLatency = 44100;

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
        if (feedbackSignChange_[l].take()) feedbackSign_[l] = storedFeedbackSign(l);
        if (outputSignChange_[l].take()) voice_.outputSign[l] = storedOutputSign(l);
    }
}

void DelayEngine::clearAudioState() {
    keptValid_ = false;
    voice_.jumpCounter = 0;
    // A delay asked for meanwhile is in place from the first sample, without
    // the glide of a change under way.
    for (DelayLine& line : line_) line.takeRequest();
    clearLines();
    voice_.previousWet[0] = voice_.previousWet[1] = 0.0f;
    if (reverb_) reverb_.clear();
    if (meter_) meter_.clear();
    voice_.filter.reset();
    voice_.lfo.reset(lfo_.offset);
    lfo_.restart.take();
    lfo_.spread.take();
}

// The lines and what the line loops carry from block to block.
void DelayEngine::clearLines() {
    for (DelayLine& line : line_)
        if (line) line.clear();
    voice_.resetLineLoop();
}

// A state that became infinite or NaN would stay in the loop for good: once
// per block, what holds one starts again from silence. A filter before the
// lines or in their loop has written into them as well.
void DelayEngine::recoverFiniteState() {
    Voice& voice = voice_;
    float lineState = voice.feedbackTap[0] + voice.feedbackTap[1] + voice.previousOut[0] + voice.previousOut[1] +
                      voice.drive.sum[0] + voice.drive.sum[1];
    for (int32_t c = 0; c < 2; ++c)
        lineState += voice.envelope.envelope(c) + voice.envelope.modulation(c) + sum(voice.clock[c].sends()) +
                     sum(voice.clock[c].reads());
    const bool filterHeld = !voice.filter.finite();
    const bool linesHeld = !std::isfinite(lineState) || !voice.antiAlias.finite() ||
                           (filterHeld && static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_)) !=
                                              FilterPlace::Output);
    if (filterHeld) voice.filter.reset();
    if (linesHeld) clearLines();
    if (!std::isfinite(voice.previousWet[0] + voice.previousWet[1]) || (reverbOn_ && !reverb_.finite())) {
        if (reverb_) reverb_.clear();
        voice.previousWet[0] = voice.previousWet[1] = 0.0f;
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

}  // namespace corvane
