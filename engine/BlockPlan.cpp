// The plan of a block: the prologue that takes over what the parameter path
// left, the choice of the variant that runs it, and the epilogue.
#include <cmath>

#include "engine/BlockPass.h"

namespace corvane {

void DelayEngine::processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                                   const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, false}, frames, time, nullptr);
}

void DelayEngine::process(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time) {
    render({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, 1, false, true}, frames, time, nullptr);
}

void DelayEngine::processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent, float peaks[2]) {
    render({{interleavedStereo, interleavedStereo + 1}, {interleavedStereo, interleavedStereo + 1}, 2, inputSilent,
            false},
           frames, HostTime{}, peaks);
}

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

bool DelayEngine::hasWideVectors() { return hasWideLanes(); }

void DelayEngine::takeOver(Block& block, int32_t frames, const bool fading[2]) {
    using Path = ParameterPath;
    const float invFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    auto ramp = [&](Path::Glide g) { return path_.glide(g).begin(invFrames); };
    block.inputGain = ramp(Path::kInputGain);
    block.outputGain = ramp(Path::kOutputGain);
    block.mix = ramp(Path::kMix);
    for (int32_t l = 0; l < 2; ++l) {
        const Smoothed& feedback = path_.glide(l == 0 ? Path::kFeedbackL : Path::kFeedbackR);
        block.feedback[l] = fading[l] ? feedback.rampTo(0.0f, invFrames) : feedback.begin(invFrames);
        block.pan[l] = ramp(l == 0 ? Path::kPanL : Path::kPanR);
    }
    block.source = ramp(Path::kSourceBlend);
    block.filterDepth = ramp(Path::kFilterDepth);
    block.cutoff = ramp(Path::kCutoff);
    block.resonance = ramp(Path::kResonance);
    block.clockDepth = ramp(Path::kClockDepth);
    block.driveGain = ramp(Path::kDriveGain);
    block.clocked = path_.clocked();
    block.filterOn = path_.filterOn();
    block.driveOn = path_.driveOn();
    block.modulationOn = path_.modulationOn();
    block.reverbOn = path_.reverbOn() && reverb_;
    block.bypass = path_.bypass();
    block.reverbTakesDry = path_.reverbTakesDry();
    block.filterType = static_cast<FilterType>(path_.filterType());
    block.filterPlace = static_cast<FilterPlace>(path_.filterPlace());
    block.wave = static_cast<LfoWave>(path_.lfoWave());
    block.lfoIncrement = path_.lfoIncrement();
    block.vcoManual = path_.vcoManual();
    block.envelopeA = path_.envelopeA();
    block.envelopeB = path_.envelopeB();
    block.reverbAmount = path_.reverbAmount();
    for (int32_t l = 0; l < 2; ++l) block.signWaiting[l] = path_.outputSignWaiting(l);
    block.steadyBase = block.clocked ? steadyClockBase(block.clockDepth.value, block.vcoManual) : 1.0f;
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
        const bool feedbackSignChange = path_.takeFeedbackSignChange(l);
        fading[l] = feedbackSignChange && !options_.signsSwitchAtOnce;
        if (!options_.signsSwitchAtOnce) continue;
        if (feedbackSignChange) taps_.sign[l] = path_.feedbackSign(l);
        if (path_.takeOutputSignChange(l)) outputSigns_.sign[l] = path_.outputSign(l);
    }
    drive_.beginBlock();
    path_.applyHostTempo(time);
    lfo_.armRestart(path_.sampleHoldCountdown(time));
    takeParameterRequests();

    // A block that nothing was written for since the last one takes over
    // the same values: settled ramps, no sign change under way.
    const uint32_t writes = path_.writes();
    const bool reused = keptValid_ && writes == keptWrites_ && !fading[0] && !fading[1];
    bool ramping = false;
    Block& block = kept_;
    if (!reused) {
        takeOver(block, frames, fading);
        bool settled = true;
        for (int32_t g = 0; g < ParameterPath::kGlides; ++g)
            settled = settled && path_.glide(static_cast<ParameterPath::Glide>(g)).settled();
        for (const Ramp* r : {&block.inputGain, &block.outputGain, &block.mix, &block.feedback[0], &block.feedback[1],
                              &block.pan[0], &block.pan[1], &block.source, &block.filterDepth, &block.cutoff,
                              &block.resonance, &block.clockDepth, &block.driveGain})
            ramping = ramping || r->step != 0.0f;
        keptValid_ = settled && !fading[0] && !fading[1] && !block.signWaiting[0] && !block.signWaiting[1];
        keptWrites_ = writes;
    }
    const bool clocked = block.clocked;
    const bool lean = !(block.filterOn || block.driveOn || block.modulationOn || block.reverbOn);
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
    (this->*kRuns[kind][ramping][clocked])(io, frames, block, runPeaks);

    // Epilogue.
    recoverFiniteState();
    for (int32_t l = 0; l < 2; ++l)
        if (fading[l]) taps_.sign[l] = path_.feedbackSign(l);
    // A plain-mode block leaves the anti-alias filter settled on the send,
    // so that clocked mode starts without a transient.
    if (!clocked)
        for (int32_t l = 0; l < 2; ++l) antiAlias_.settle(l, clock_[l].sends()[3]);
    if (!reused)
        for (int32_t g = 0; g < ParameterPath::kGlides; ++g) path_.glide(static_cast<ParameterPath::Glide>(g)).finish();
}

}  // namespace corvane
