// The input stage of a piece: input gain and meter, the delay asked for
// meanwhile, the anti-alias filter where it runs a piece at a time, and the
// LFO.
#pragma once

#include "engine/BlockPass.h"

namespace corvane {

struct DelayEngine::InputStage {
    BlockPass& pass;

    // Input stage: input gain and meter, the delay asked for meanwhile, the
    // anti-alias filter where it runs a piece at a time, and the LFO.
    template <bool kRamping, bool kClocked, bool kLean>
    void step(int32_t start, int32_t n) {
        for (int32_t c = 0; c < 2; ++c) {
            if (pass.io.stride == 1 && !pass.io.silent) {
                pass.pieceIn[c] = pass.io.in[c] + start;
                continue;
            }
            const float* from = pass.io.in[c] + static_cast<ptrdiff_t>(start) * pass.io.stride;
            for (int32_t i = 0; i < n; ++i) pass.source[c][i] = pass.io.silent ? 0.0f : from[i * pass.io.stride];
            pass.pieceIn[c] = pass.source[c];
        }
        // Where nothing filters it in place afterwards, the dry signal goes
        // straight into the meter's ring where it fits there.
        const bool inMeter = kLean && pass.meter.measureInPlace(n, pass.dryAt[0], pass.dryAt[1]);
        if (!inMeter) {
            pass.dryAt[0] = pass.dry[0];
            pass.dryAt[1] = pass.dry[1];
        }
        // The dry signal never overlaps the input, nor the piece's copy of it.
        // An input sample that is not finite counts as silence (x - x is 0
        // for every other), so that it cannot stay in the lines.
        const float* __restrict inL = pass.pieceIn[0];
        const float* __restrict inR = pass.pieceIn[1];
        float* __restrict dryL = pass.dryAt[0];
        float* __restrict dryR = pass.dryAt[1];
        Ramp gain = pass.block.inputGain;
#pragma GCC ivdep
        for (int32_t i = 0; i < n; ++i) {
            const float gIn = nextValue<kRamping>(gain);
            const float l = inL[i] * gIn, r = inR[i] * gIn;
            dryL[i] = l - l == 0.0f ? l : 0.0f;
            dryR[i] = r - r == 0.0f ? r : 0.0f;
        }
        pass.block.inputGain = gain;
        if (inMeter)
            pass.meter.wroteInPlace(n);
        else
            pass.meter.run(dryL, dryR, n);
        if (pass.runPeaks)
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < n; ++i) {
                    const float m = std::fabs(pass.dryAt[c][i]);
                    pass.runPeaks[c] = m > pass.runPeaks[c] ? m : pass.runPeaks[c];
                }
        bool glide = false;
        for (int32_t l = 0; l < 2; ++l) {
            const int32_t was = pass.line[l].delay();
            if (pass.engine.line_[l].takeRequest(pass.line[l]))
                glide = glide || !pass.engine.options_.timesFollowValues || pass.line[l].delay() != was;
        }
        if (glide) pass.voice.jumpCounter = pass.engine.jumpLength_;
        if (pass.antiAliasAhead<kClocked>())
            pass.voice.antiAlias.process(pass.dryAt[0], pass.dryAt[1], pass.filtered[0], pass.filtered[1], n);
        pass.lfoHeard = lfoReachesLines<kRamping, kClocked>();
        if (pass.block.modulationOn && pass.lfoHeard)
            pass.voice.lfo.run(pass.block.wave, pass.block.lfoIncrement, pass.engine.slowCoefficient_,
                               pass.engine.sineTable_, pass.lfoOut[0], pass.lfoOut[1], n);
        else if (pass.block.modulationOn)
            pass.voice.lfo.skip(pass.block.wave, pass.block.lfoIncrement, pass.engine.slowCoefficient_,
                                pass.engine.sineTable_, n);
    }
    // At a cutoff depth that stays 0, and with clocks that stay at rest or
    // none, the LFO changes nothing: its share of the cutoff, (m + lfo) * 3 * 0,
    // is 0, or NaN where the envelope's m alone makes it so, since adding an
    // |lfo| <= 1 cannot carry a finite m past the largest float.
    template <bool kRamping, bool kClocked>
    bool lfoReachesLines() const {
        const bool noDepth = pass.block.filterDepth.value == 0.0f && pass.block.filterDepth.step == 0.0f;
        return !(noDepth && (!kClocked || pass.clocksStayAtRest<kRamping>()));
    }
};

}  // namespace corvane
