// Construction and the lifecycle: sample rate, buffers, resume and suspend,
// and the audio state cleared or recovered.
#include "DelayEngine.h"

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
    voice_.antiAlias.design(rate);
    voice_.drive.setLength(path_.detectorLength());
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
        if (path_.takeFeedbackSignChange(l)) feedbackSign_[l] = path_.feedbackSign(l);
        if (path_.takeOutputSignChange(l)) voice_.outputSign[l] = path_.outputSign(l);
    }
}

void DelayEngine::clearAudioState() {
    keptValid_ = false;
    voice_.jumpCounter = 0;
    // A delay asked for meanwhile is in place from the first sample, without
    // the glide of a change under way.
    placeDelayRequests();
    clearLines();
    voice_.previousWet[0] = voice_.previousWet[1] = 0.0f;
    if (reverb_) reverb_.clear();
    if (meter_) meter_.clear();
    voice_.filter.reset();
    voice_.lfo.reset(path_.lfoOffset());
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
                           (filterHeld && static_cast<FilterPlace>(path_.filterPlace()) != FilterPlace::Output);
    if (filterHeld) voice.filter.reset();
    if (linesHeld) clearLines();
    if (!std::isfinite(voice.previousWet[0] + voice.previousWet[1]) || (path_.reverbOn() && !reverb_.finite())) {
        if (reverb_) reverb_.clear();
        voice.previousWet[0] = voice.previousWet[1] = 0.0f;
    }
}

// Requests that the audio thread takes over at the start of a block.
void DelayEngine::takeParameterRequests() {
    if (path_.takeLfoRestart()) voice_.lfo.restart(path_.lfoOffset());
    if (path_.takeLfoSpread()) voice_.lfo.spread(path_.lfoOffset());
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
