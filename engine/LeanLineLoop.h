// The line loop of a lean block, with filter, drive, modulation and reverb
// off: in runs no longer than the shorter delay, so that all a run reads from
// a line was written before it. A run is then a few loops over arrays, and
// the envelope that nobody hears meanwhile follows in one sum per piece.
#pragma once

#include "engine/BlockPass.h"

namespace corvane {

struct DelayEngine::LeanLineLoop {
    BlockPass& pass;

    // Samples [at, at + n) of the piece into the lines: the feedback matrix,
    // the detector levels, the sends.
    template <bool kRamping, bool kClocked>
    void sendRun(int32_t at, int32_t n, float* __restrict sendL, float* __restrict sendR) {
        const float* __restrict inL = pass.lineIn<kClocked>(0) + at;
        const float* __restrict inR = pass.lineIn<kClocked>(1) + at;
        const float* __restrict tapL = pass.taps[0];
        const float* __restrict tapR = pass.taps[1];
        float* __restrict levelL = pass.level[0] + at;
        float* __restrict levelR = pass.level[1] + at;
        Ramp feedback0 = pass.block.feedback[0], feedback1 = pass.block.feedback[1], pan0 = pass.block.pan[0],
             pan1 = pass.block.pan[1];
        Ramp driveGain = pass.block.driveGain;
        // The sends, levels, taps and inputs are arrays of their own: no
        // check for overlaps before the loop.
#pragma GCC ivdep
        for (int32_t i = 0; i < n; ++i) {
            const float fb0 = nextValue<kRamping>(feedback0), fb1 = nextValue<kRamping>(feedback1);
            const float p0 = nextValue<kRamping>(pan0), p1 = nextValue<kRamping>(pan1);
            const float dGain = nextValue<kRamping>(driveGain);
            const float tap[2] = {tapL[i], tapR[i]};
            float sL, sR;
            feedbackSends(tap, fb0, fb1, p0, p1, inL[i], inR[i], sL, sR);
            sendL[i] = sL;
            sendR[i] = sR;
            levelL[i] = std::fabs(sL) * dGain;
            levelR[i] = std::fabs(sR) * dGain;
        }
        if (kRamping) {
            pass.block.feedback[0] = feedback0;
            pass.block.feedback[1] = feedback1;
            pass.block.pan[0] = pan0;
            pass.block.pan[1] = pan1;
            pass.block.driveGain = driveGain;
        }
    }
    // The taps that a run's raw outputs leave for the next samples. Without
    // the drive the loop is held by clipping the taps.
    void tapRun(int32_t c, const float* rawOut, int32_t n) {
        const float* __restrict w = rawOut;
        float* __restrict t = pass.taps[c] + 1;
        const float sign = pass.feedbackSign[c];
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) storeQuad(t + i, clippedTap(sign, loadQuad(w + i)));
        for (; i < n; ++i) t[i] = clippedTap(sign, w[i]);
    }
    // Plain lines: each sample is written, then read.
    template <bool kRamping, bool kClocked>
    void plainRun(int32_t at, int32_t n, bool sameSample) {
        if (sameSample)
            sendRun<kRamping, kClocked>(at, n, pass.line[0].ring + pass.line[0].write,
                                        pass.line[1].ring + pass.line[1].write);
        for (int32_t c = 0; c < 2; ++c) {
            const float* from = pass.line[c].ring + pass.line[c].read;
            if (pass.wet[c] + at != from) std::copy(from, from + n, pass.wet[c] + at);
            tapRun(c, from, n);
        }
        if (!sameSample)
            sendRun<kRamping, kClocked>(at, n, pass.line[0].ring + pass.line[0].write,
                                        pass.line[1].ring + pass.line[1].write);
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
                std::copy(pass.sent[c] + at + 2, pass.sent[c] + at + 2 + n, pass.line[c].ring + pass.line[c].write);
        };
        if (sameSample) {
            sendRun<kRamping, true>(at, n, pass.sent[0] + 3 + at, pass.sent[1] + 3 + at);
            writes();
        }
        for (int32_t c = 0; c < 2; ++c) {
            const float* from = pass.line[c].ring + pass.line[c].read;
            std::copy(from, from + n, pass.got[c] + 3 + at);
            tapRun(c, pass.wet[c] + at, n);
        }
        if (!sameSample) {
            sendRun<kRamping, true>(at, n, pass.sent[0] + 3 + at, pass.sent[1] + 3 + at);
            writes();
        }
    }
    // Any other clock, one sample at a time.
    template <bool kRamping>
    void clockedRun(int32_t n) {
        ClockedLine* clock = pass.voice.clock;
        const bool oneClock = clock[0].sharesClockWith(clock[1]);
        float send[2];
        for (int32_t i = 0; i < n; ++i) {
            sendRun<kRamping, true>(i, 1, &send[0], &send[1]);
            clock[0].push(send[0]);
            clock[1].push(send[1]);
            const float base = kRamping ? clockBase(nextValue<kRamping>(pass.block.clockDepth), pass.block.vcoManual)
                                        : pass.steadyBase;
            if (oneClock) {
                ClockedLine::runTogether(clock[0], clock[1], pass.line[0], pass.line[1], base, pass.wet[0][i],
                                         pass.wet[1][i]);
            } else {
                const float rL = clock[0].advance(base);
                const float rR = clock[1].advance(base);
                pass.wet[0][i] = clock[0].run(pass.line[0], rL);
                pass.wet[1][i] = clock[1].run(pass.line[1], rR);
            }
            for (int32_t c = 0; c < 2; ++c) pass.taps[c][0] = clippedTap(pass.feedbackSign[c], pass.wet[c][i]);
        }
    }

    // The lines, the clocks and the feedback taps in runs, then the envelope
    // from the detector levels.
    template <bool kRamping, bool kClocked>
    void step(int32_t n) {
        ClockedLine* clock = pass.voice.clock;
        float* tap = pass.voice.feedbackTap;
        Drive& drive = pass.voice.drive;
        pass.taps[0][0] = tap[0];
        pass.taps[1][0] = tap[1];
        const bool unitClock = kRamping ? pass.block.vcoManual == 0.0f : pass.steadyBase == 1.0f;
        const bool unitRest = kClocked && unitClock && clock[0].atUnitRest() && clock[1].atUnitRest();
        for (int32_t c = 0; c < 2; ++c) pass.wet[c] = unitRest ? pass.got[c] + 1 : pass.wetSamples[c];
        if (kClocked && !unitRest) {
            clockedRun<kRamping>(n);
        } else {
            if (unitRest)
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t k = 0; k < 3; ++k) {
                        pass.sent[c][k] = clock[c].sends()[k + 1];
                        pass.got[c][k] = clock[c].reads()[k + 1];
                    }
            for (int32_t at = 0; at < n;) {
                int32_t run = n - at;
                bool sameSample = false;
                for (const DelayLine::Cursor& l : pass.line) {
                    const int32_t delay = l.delay();
                    sameSample = sameSample || delay == 0;
                    run = std::min({run, delay > 0 ? delay : 1, l.length - l.read, l.length - l.write});
                }
                // A piece that is one run of plain lines reads its wet signal
                // where it lies in the lines, unless an output inversion
                // waits to be applied to it, or the run's own writes reach
                // it: a delay less than a piece short of the line's length
                // has its write index that close behind the read index.
                if (!unitRest && run == n)
                    for (int32_t c = 0; c < 2; ++c) {
                        const DelayLine::Cursor& l = pass.line[c];
                        const bool clearOfWrites = l.write >= l.read || l.read - l.write >= n;
                        if (!pass.signWaiting[c] && clearOfWrites) pass.wet[c] = l.ring + l.read;
                    }
                if (unitRest)
                    unitRun<kRamping>(at, run, sameSample);
                else
                    plainRun<kRamping, kClocked>(at, run, sameSample);
                for (int32_t c = 0; c < 2; ++c) {
                    pass.taps[c][0] = pass.taps[c][run];
                    pass.line[c].advance(run);
                }
                at += run;
            }
            if (unitRest)
                for (int32_t c = 0; c < 2; ++c)
                    clock[c].keepHistories(loadQuad(pass.sent[c] + n - 1), loadQuad(pass.got[c] + n - 1));
        }
        tap[0] = pass.taps[0][0];
        tap[1] = pass.taps[1][0];

        // The envelope from the detector levels; the detector keeps the last.
        for (int32_t c = 0; c < 2; ++c) drive.recent(c, pass.level[c] - (pass.detectorLength - 1));
        pass.voice.envelope.follow(pass.level[0], pass.level[1], n, pass.block.envelopeB, pass.engine.envelopeWeights_);
        for (int32_t c = 0; c < 2; ++c) drive.keepNewest(c, pass.level[c] + n - pass.detectorLength);
    }
};

}  // namespace corvane
