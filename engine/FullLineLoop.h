// The line loop with every stage that is on, one sample at a time: the
// filter, the anti-alias filter, the feedback matrix, the drive and its
// detector, the envelope, the modulation of the clocks and the cutoff, the
// lines and the feedback taps.
#pragma once

#include "engine/BlockPass.h"

namespace corvane {

struct DelayEngine::FullLineLoop {
    BlockPass& pass;

    // How the loop runs the lines: plain, on clocks that move, or on unit
    // clocks that stay at rest for the whole piece.
    enum class LineClock { Plain, Moving, UnitRest };

    template <bool kRamping, bool kClocked>
    void step(int32_t n) {
        if (!kClocked)
            run<kRamping, LineClock::Plain>(n);
        else if (pass.clocksStayAtRest<kRamping>())
            run<kRamping, LineClock::UnitRest>(n);
        else
            run<kRamping, LineClock::Moving>(n);
    }

    // What the loop carries from sample to sample is copied into locals and
    // back, both channels in the lanes of a pair: the compiler keeps them in
    // registers, as stores into the rings and the piece's arrays cannot touch
    // them.
    template <bool kRamping, LineClock kClock>
    void run(int32_t n) {
        constexpr bool kClocked = kClock != LineClock::Plain;
        Drive::Cursor drive = pass.voice.drive.cursor();
        EnvelopeFollower envelope = pass.voice.envelope;
        StateVariableFilter filter = pass.voice.filter;
        AntiAlias antiAlias = pass.voice.antiAlias;
        ClockedLine clockL = pass.voice.clock[0], clockR = pass.voice.clock[1];
        DelayLine::Cursor lineL = pass.line[0], lineR = pass.line[1];
        Pair tap = {pass.voice.feedbackTap[0], pass.voice.feedbackTap[1]};
        float cutoffFactor = pass.voice.cutoffFactor;
        Ramp feedback0 = pass.block.feedback[0], feedback1 = pass.block.feedback[1], pan0 = pass.block.pan[0],
             pan1 = pass.block.pan[1];
        Ramp source = pass.block.source, filterDepth = pass.block.filterDepth, cutoff = pass.block.cutoff,
             resonance = pass.block.resonance;
        Ramp clockDepth = pass.block.clockDepth, driveGain = pass.block.driveGain;
        const bool filterOn = pass.block.filterOn, driveOn = pass.block.driveOn, modulationOn = pass.block.modulationOn;
        const FilterType filterType = pass.block.filterType;
        const FilterPlace filterPlace = pass.block.filterPlace;
        const float envelopeA = pass.block.envelopeA, envelopeB = pass.block.envelopeB,
                    vcoManual = pass.block.vcoManual;
        const float cutoffCeiling = pass.engine.cutoffCeiling_;
        const float rate = pass.engine.sampleRate_;
        const float inverseLength = pass.inverseDetectorLength;
        const Pair sign = {pass.feedbackSign[0], pass.feedbackSign[1]};
        const float base = pass.steadyBase;
        const bool tapAfterFilter = pass.tapFiltered, aheadOfLines = pass.antiAliasAhead<kClocked>();
        const bool lfoUsed = kClock == LineClock::Moving || pass.lfoHeard;
        float* __restrict dryL = pass.dry[0];
        float* __restrict dryR = pass.dry[1];
        const float* __restrict aheadL = pass.filtered[0];
        const float* __restrict aheadR = pass.filtered[1];
        const float* __restrict lfoL = pass.lfoOut[0];
        const float* __restrict lfoR = pass.lfoOut[1];
        float* __restrict rawL = pass.raw[0];
        float* __restrict rawR = pass.raw[1];
        float* __restrict wetL = pass.wetSamples[0];
        float* __restrict wetR = pass.wetSamples[1];
        if (filterOn) filter.setRate(rate);
        UnitRestPair rest(clockL, clockR);
        float lastBlend = 0.0f;
        // Sample i; on unit clocks at rest, sample k of a stretch.
        auto sample = [&](int32_t i, const UnitRestPair::Stretch& stretch, int32_t k) {
            const float fb0 = nextValue<kRamping>(feedback0), fb1 = nextValue<kRamping>(feedback1);
            const float p0 = nextValue<kRamping>(pan0), p1 = nextValue<kRamping>(pan1);
            const float blend = nextValue<kRamping>(source);
            const float fDepth = nextValue<kRamping>(filterDepth);
            const float fCutoff = nextValue<kRamping>(cutoff);
            const float fRes = nextValue<kRamping>(resonance);
            const float cDepth = nextValue<kRamping>(clockDepth);
            const float dGain = nextValue<kRamping>(driveGain);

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
            float sendL, sendR;
            feedbackSends(taps, fb0, fb1, p0, p1, lineIn[0], lineIn[1], sendL, sendR);
            Pair send = {sendL, sendR};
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
                lineL.advance(stretch.length);
                lineR.advance(stretch.length);
            }
            rest.keep(clockL, clockR);
            if (modulationOn && !lfoUsed && n > 0) envelope.blend(lastBlend);
        } else {
            for (int32_t i = 0; i < n; ++i) sample(i, UnitRestPair::Stretch{}, 0);
        }
        pass.voice.drive.keep(drive);
        pass.voice.envelope = envelope;
        pass.voice.filter = filter;
        pass.voice.antiAlias = antiAlias;
        pass.voice.clock[0] = clockL;
        pass.voice.clock[1] = clockR;
        pass.line[0] = lineL;
        pass.line[1] = lineR;
        pass.voice.feedbackTap[0] = tap[0];
        pass.voice.feedbackTap[1] = tap[1];
        pass.voice.cutoffFactor = cutoffFactor;
        if (kRamping) {
            pass.block.feedback[0] = feedback0;
            pass.block.feedback[1] = feedback1;
            pass.block.pan[0] = pan0;
            pass.block.pan[1] = pan1;
            pass.block.source = source;
            pass.block.filterDepth = filterDepth;
            pass.block.cutoff = cutoff;
            pass.block.resonance = resonance;
            pass.block.clockDepth = clockDepth;
            pass.block.driveGain = driveGain;
        }
    }
};

}  // namespace corvane
