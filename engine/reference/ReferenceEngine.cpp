#include "engine/reference/ReferenceEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/Denormal.h"
#include "engine/StageTables.h"
#include "params/Maths.h"

namespace corvane {

using namespace reference;
using Path = ParameterPath;

namespace {

constexpr float kMinSampleRate = 4096.0f;
constexpr float kMaxSampleRate = 200000.0f;
constexpr int32_t kMaxLatency = 44100;
float clippedToUnit(float t) { return t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t; }

}  // namespace

ReferenceEngine::ReferenceEngine(const EngineOptions& options) : options_(options), path_(options) {
    path_.reset();
    setSampleRateValues(kDefaultSampleRate);
    buffersReady_ = allocateLines() && meter_.allocate(kDefaultLatency) &&
                    reverb_.allocate(Reverb::maskForRate(kDefaultSampleRate));
    suspend();
}

// Places a delay asked for; true where the line jumps to it. With times that
// follow the values, only a delay in samples that changed jumps.
bool ReferenceEngine::takeDelayRequest(int32_t l) {
    const int32_t delay = path_.takeDelayRequest(l);
    if (delay == ParameterPath::kNoRequest) return false;
    const int32_t was = line_[l].delay();
    line_[l].placeRead(delay);
    return !options_.timesFollowValues || line_[l].delay() != was;
}

// ---------------------------------------------------------------------------
// Lifecycle

// What the stages design for the rate the path holds.
void ReferenceEngine::setSampleRateValues(float rate) {
    antiAlias_.design(rate);
    drive_.setLength(path_.detectorLength());
}

bool ReferenceEngine::allocateLines() {
    // Five seconds and one sample.
    const int32_t length = 5 * static_cast<int32_t>(path_.sampleRate()) + 1;
    bool ok = true;
    for (DelayLine& line : line_) ok = line.allocate(length) && ok;
    return ok;
}

void ReferenceEngine::configureReverb() {
    path_.takeReverbChange();
    reverb_.configure(static_cast<ReverbType>(path_.reverbType()), path_.reverbDamping(), path_.sampleRate());
}

void ReferenceEngine::resume(float rate, int32_t latency, const HostTime& time) {
    path_.applyHostTempo(time);
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate)) rate = kDefaultSampleRate;
    bool ready = buffersReady_;
    if (rate != path_.sampleRate() || !ready) {
        path_.setSampleRate(rate);
        setSampleRateValues(rate);
        ready = reverb_.allocate(Reverb::maskForRate(rate));
        configureReverb();
        ready = allocateLines() && ready;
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
        if (path_.takeFeedbackSignChange(l)) feedbackSign_[l] = path_.feedbackSign(l);
        if (path_.takeOutputSignChange(l)) outputSign_[l] = path_.outputSign(l);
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
    lfo_.reset(path_.lfoOffset());
    path_.takeLfoRestart();
    path_.takeLfoSpread();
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
    if (!std::isfinite(previousWet_[0] + previousWet_[1]) || (path_.reverbOn() && !reverb_.finite())) {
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
        const bool feedbackSignChange = path_.takeFeedbackSignChange(l);
        fading[l] = feedbackSignChange && !options_.signsSwitchAtOnce;
        if (!options_.signsSwitchAtOnce) continue;
        if (feedbackSignChange) feedbackSign_[l] = path_.feedbackSign(l);
        if (path_.takeOutputSignChange(l)) outputSign_[l] = path_.outputSign(l);
    }
    drive_.beginBlock();
    path_.applyHostTempo(time);
    lfo_.armRestart(path_.sampleHoldCountdown(time));
    if (path_.takeLfoRestart()) lfo_.restart(path_.lfoOffset());
    if (path_.takeLfoSpread()) lfo_.spread(path_.lfoOffset());
    switch (path_.takeReverbChange()) {
        case ParameterPath::ReverbChange::Retune: configureReverb(); break;
        case ParameterPath::ReverbChange::Damping: reverb_.setDamping(path_.reverbDamping()); break;
        case ParameterPath::ReverbChange::None: break;
    }

    const float inverseFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    Ramp glide[Path::kGlides];
    for (int32_t k = 0; k < Path::kGlides; ++k) {
        const Smoothed& s = path_.glide(static_cast<Path::Glide>(k));
        const bool fadingOut = (k == Path::kFeedbackL && fading[0]) || (k == Path::kFeedbackR && fading[1]);
        glide[k] = fadingOut ? s.rampTo(0.0f, inverseFrames) : s.begin(inverseFrames);
    }
    // What the block takes over from the parameter path.
    const bool clocked = path_.clocked(), filterOn = path_.filterOn(), driveOn = path_.driveOn();
    const bool modulationOn = path_.modulationOn(), reverbOn = path_.reverbOn() && reverb_;
    const bool bypass = path_.bypass(), reverbTakesDry = path_.reverbTakesDry();
    const auto filterType = static_cast<FilterType>(path_.filterType());
    const auto filterPlace = static_cast<FilterPlace>(path_.filterPlace());
    const auto wave = static_cast<LfoWave>(path_.lfoWave());
    const float lfoIncrement = path_.lfoIncrement(), vcoManual = path_.vcoManual();
    const float envelopeA = path_.envelopeA(), envelopeB = path_.envelopeB(), reverbAmount = path_.reverbAmount();
    bool flipPending[2] = {path_.outputSignWaiting(0), path_.outputSignWaiting(1)};
    const float rate = path_.sampleRate();
    const float cutoffCeiling = path_.cutoffCeiling(), slowCoefficient = path_.slowCoefficient();
    const float jumpCoefficient = path_.jumpCoefficient();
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
        float g[Path::kGlides];
        for (int32_t k = 0; k < Path::kGlides; ++k) g[k] = glide[k].next();

        // Input gain; a sample that is not finite counts as silence.
        float dry[2];
        for (int32_t c = 0; c < 2; ++c) {
            const float x = input(c, i) * g[Path::kInputGain];
            dry[c] = x - x == 0.0f ? x : 0.0f;
            if (peaks) peaks[c] = std::fabs(dry[c]) > peaks[c] ? std::fabs(dry[c]) : peaks[c];
        }
        meter_.step(dry[0], dry[1]);
        for (int32_t l = 0; l < 2; ++l)
            if (takeDelayRequest(l)) jumpCounter_ = path_.jumpLength();

        // The filter's coefficients follow the modulation of the sample
        // before. At the input it filters the dry signal of the mix too.
        if (filterOn) {
            filter_.flushDenormals();
            const float cutoff = g[Path::kCutoff] * cutoffFactor_;
            filter_.setCoefficients(cutoff < cutoffCeiling ? cutoff : cutoffCeiling, g[Path::kResonance], rate);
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
        const float fbL = flushTiny(feedbackTap_[0] * g[Path::kFeedbackL]);
        const float fbR = flushTiny(feedbackTap_[1] * g[Path::kFeedbackR]);
        const float cross = g[Path::kPanL] * fbL + g[Path::kPanR] * fbR;
        float send[2] = {lineIn[0] + fbL + fbR - cross, lineIn[1] + cross};

        // Detector, drive and envelope.
        if (envelopeUnheard && i % EnvelopeRun::kLongest == 0) envelopeRun_.begin(drive_);
        drive_.detect(send, g[Path::kDriveGain]);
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
            lfo_.step(wave, lfoIncrement, slowCoefficient);
            envelope_.blend(g[Path::kSourceBlend]);
            const float lfoShare = 1.0f - g[Path::kSourceBlend];
            float m[2];
            for (int32_t c = 0; c < 2; ++c) {
                const float lfo = lfo_.out(c) * lfoShare;
                m[c] = lfo + envelope_.modulation(c) * inverseDetectorLength;
                m[c] = m[c] < 1.0f ? m[c] : 1.0f;
                clockFactor[c] = math::exp2Polynomial(m[c] * g[Path::kClockDepth]);
            }
            // The filter follows the left channel; full depth spans 3 octaves.
            const float octaves = (envelope_.modulation(0) + lfo_.out(0) * lfoShare) * 3.0f * g[Path::kFilterDepth];
            cutoffFactor_ = math::exp2Polynomial(octaves);
        }

        // The lines.
        float out[2];
        for (int32_t l = 0; l < 2; ++l) clock_[l].push(send[l]);
        if (clocked) {
            const float base = math::exp2((1.0f - g[Path::kClockDepth]) * vcoManual);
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
                if (path_.takeOutputSignChange(l)) outputSign_[l] = path_.outputSign(l);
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
        const float wetShare = g[Path::kMix];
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
            if (gliding) mixed[c] = jumpCoefficient * previousWet_[c] + (1.0f - jumpCoefficient) * mixed[c];
            previousWet_[c] = mixed[c];
            if (!reverbTakesDry) mixed[c] += (1.0f - wetShare) * dry[c];
            output(c, i, bypass ? input(c, i) : mixed[c] * g[Path::kOutputGain]);
        }
    }

    // Epilogue. A block that hears no envelope leaves the detector's levels
    // oldest first and the cutoff unmodulated.
    if (envelopeUnheard) {
        if (frames > 0) drive_.keepOldestFirst();
        cutoffFactor_ = 1.0f;
    }
    recoverFiniteState(static_cast<FilterPlace>(path_.filterPlace()));
    for (int32_t l = 0; l < 2; ++l)
        if (fading[l]) feedbackSign_[l] = path_.feedbackSign(l);
    // In plain mode the anti-alias low-pass is kept settled on the send, so
    // that clocked mode starts without a transient.
    if (!clocked)
        for (int32_t l = 0; l < 2; ++l) antiAlias_.settle(l, clock_[l].lastSend());
    for (int32_t k = 0; k < Path::kGlides; ++k) path_.glide(static_cast<Path::Glide>(k)).finish();
}

}  // namespace corvane
