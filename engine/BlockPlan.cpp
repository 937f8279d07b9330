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
    const float invFrames = frames > 0 ? 1.0f / static_cast<float>(frames) : 0.0f;
    block.inputGain = inputGain_.begin(invFrames);
    block.outputGain = outputGain_.begin(invFrames);
    block.mix = mix_.begin(invFrames);
    for (int32_t l = 0; l < 2; ++l) {
        block.feedback[l] = fading[l] ? feedback_[l].rampTo(0.0f, invFrames) : feedback_[l].begin(invFrames);
        block.pan[l] = feedbackPan_[l].begin(invFrames);
    }
    block.source = sourceBlend_.begin(invFrames);
    block.filterDepth = filterModDepth_.begin(invFrames);
    block.cutoff = cutoff_.begin(invFrames);
    block.resonance = resonance_.begin(invFrames);
    block.clockDepth = clockModDepth_.begin(invFrames);
    block.driveGain = driveGain_.begin(invFrames);
    block.clocked = clocked_;
    block.filterOn = filterOn_;
    block.driveOn = driveOn_;
    block.modulationOn = modulationOn_;
    block.reverbOn = reverbOn_ && reverb_;
    block.bypass = bypass_;
    block.reverbTakesDry = reverbTakesDry_;
    block.filterType = static_cast<FilterType>(static_cast<int32_t>(filterType_));
    block.filterPlace = static_cast<FilterPlace>(static_cast<int32_t>(filterPlace_));
    block.wave = static_cast<LfoWave>(static_cast<int32_t>(lfo_.wave));
    block.lfoIncrement = lfo_.increment;
    block.vcoManual = vcoManual_;
    block.envelopeA = envelopeA_;
    block.envelopeB = envelopeB_;
    block.reverbAmount = reverbAmount_;
    for (int32_t l = 0; l < 2; ++l) block.signWaiting[l] = outputSignChange_[l].raised();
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
        const bool feedbackSignChange = feedbackSignChange_[l].take();
        fading[l] = feedbackSignChange && !options_.signsSwitchAtOnce;
        if (!options_.signsSwitchAtOnce) continue;
        if (feedbackSignChange) feedbackSign_[l] = storedFeedbackSign(l);
        if (outputSignChange_[l].take()) voice_.outputSign[l] = storedOutputSign(l);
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
    Block& block = kept_;
    if (!reused) {
        takeOver(block, frames, fading);
        bool settled = true;
        for (const Smoothed* s : gliding()) settled = settled && s->settled();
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
        if (fading[l]) feedbackSign_[l] = storedFeedbackSign(l);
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
