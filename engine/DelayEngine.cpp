// Construction and the lifecycle: sample rate, buffers, resume and suspend,
// and the audio state cleared or recovered.
#include "engine/DelayEngine.h"

#include <cmath>

namespace corvane {

namespace {

constexpr float kMinSampleRate = 4096.0f;
constexpr float kMaxSampleRate = 200000.0f;
constexpr int32_t kMaxLatency = 44100;

}  // namespace


DelayEngine::DelayEngine(const EngineOptions& options, bool wideVectors)
    : options_(options), wideVectors_(wideVectors), path_(options), sineTable_(options.sineInverted) {
    path_.reset();
    setSampleRateValues(kDefaultSampleRate);
    buffersReady_ = allocateLines() && meter_.allocate(kDefaultLatency) &&
                    reverb_.allocate(Reverb::maskForRate(kDefaultSampleRate));
    suspend();
}

void DelayEngine::takeValues(const float* values) {
    keptValid_ = false;
    path_.takeValues(values);
}

// What the stages design for the rate the path holds.
void DelayEngine::setSampleRateValues(float rate) {
    antiAlias_.design(rate);
    drive_.setLength(path_.detectorLength());
}

bool DelayEngine::allocateLines() {
    // Five seconds and one sample.
    const int32_t length = 5 * static_cast<int32_t>(path_.sampleRate()) + 1;
    bool ok = true;
    for (DelayLine& line : line_) ok = line.allocate(length) && ok;
    return ok;
}

void DelayEngine::resume(float rate, int32_t latency, const HostTime& time) {
    path_.applyHostTempo(time);
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) rate = kDefaultSampleRate;
    bool ready = buffersReady_;
    if (rate != path_.sampleRate() || !ready) {
        // The delays asked for anew are placed when the state clears.
        path_.setSampleRate(rate);
        setSampleRateValues(rate);
        ready = reverb_.allocate(Reverb::maskForRate(rate));
        retuneReverb();
        ready = allocateLines() && ready;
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
        if (path_.takeFeedbackSignChange(l)) taps_.sign[l] = path_.feedbackSign(l);
        if (path_.takeOutputSignChange(l)) outputSigns_.sign[l] = path_.outputSign(l);
    }
}

void DelayEngine::clearAudioState() {
    keptValid_ = false;
    jump_.reset();
    // A delay asked for meanwhile is in place from the first sample, without
    // the glide of a change under way.
    placeDelayRequests();
    clearLines();
    if (reverb_) reverb_.clear();
    if (meter_) meter_.clear();
    filter_.reset();
    lfo_.reset(path_.lfoOffset());
    path_.takeLfoRestart();
    path_.takeLfoSpread();
}

void DelayEngine::placeDelayRequests() {
    for (int32_t l = 0; l < 2; ++l)
        if (const int32_t delay = path_.takeDelayRequest(l); delay != ParameterPath::kNoRequest)
            line_[l].placeRead(delay);
}

// The lines and what the line loops carry from block to block.
void DelayEngine::clearLines() {
    for (DelayLine& line : line_)
        if (line) line.clear();
    taps_.reset();
    outputSigns_.reset();
    for (ClockedLine& clock : clock_) clock.reset();
    drive_.reset();
    envelope_.reset();
    antiAlias_.reset();
}

// A state that became infinite or NaN would stay in the loop for good: once
// per block, what holds one starts again from silence. A filter before the
// lines or in their loop has written into them as well.
void DelayEngine::recoverFiniteState() {
    float lineState = taps_.sum() + outputSigns_.previousOut[0] + outputSigns_.previousOut[1] + drive_.sum[0] +
                      drive_.sum[1];
    for (int32_t c = 0; c < 2; ++c)
        lineState += envelope_.envelope(c) + envelope_.modulation(c) + sum(clock_[c].sends()) +
                     sum(clock_[c].reads());
    const bool filterHeld = !filter_.finite();
    const bool linesHeld = !std::isfinite(lineState) || !antiAlias_.finite() ||
                           (filterHeld && static_cast<FilterPlace>(path_.filterPlace()) != FilterPlace::Output);
    if (filterHeld) filter_.reset();
    if (linesHeld) clearLines();
    if (!std::isfinite(jump_.sum()) || (path_.reverbOn() && !reverb_.finite())) {
        if (reverb_) reverb_.clear();
        jump_.previousWet[0] = jump_.previousWet[1] = 0.0f;
    }
}

// Requests that the audio thread takes over at the start of a block.
void DelayEngine::takeParameterRequests() {
    if (path_.takeLfoRestart()) lfo_.restart(path_.lfoOffset());
    if (path_.takeLfoSpread()) lfo_.spread(path_.lfoOffset());
    switch (path_.takeReverbChange()) {
        case ParameterPath::ReverbChange::Retune: retuneReverb(); break;
        case ParameterPath::ReverbChange::Damping: reverb_.setDamping(path_.reverbDamping()); break;
        case ParameterPath::ReverbChange::None: break;
    }
}

// Taps, band-pass and decay for the current type, damping and rate; this
// answers any retune or damping request still waiting.
void DelayEngine::retuneReverb() {
    path_.takeReverbChange();
    reverb_.configure(static_cast<ReverbType>(path_.reverbType()), path_.reverbDamping(), path_.sampleRate());
}

}  // namespace corvane
