// What the stages of a block share over its pieces: the block's values, the
// audio state, the line cursors and the piece's arrays; and the small
// operations the stages repeat.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/DelayEngine.h"
#include "params/Maths.h"

namespace corvane {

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

// min(x, limit) without the library call that std::fmin becomes.
inline float atMost(float x, float limit) { return x < limit ? x : limit; }

// A smoothed value's next sample, or its value when nothing ramps.
template <bool kRamping>
inline float nextValue(Ramp& r) {
    return kRamping ? r.next() : r.value;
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
struct DelayEngine::BlockPass {
    static constexpr int32_t kPiece = RunWeights::kLongest;
    static constexpr int32_t kOlderLevels = Drive::kMaxLength - 1;

    struct Arrays;
    BlockPass(DelayEngine& owner, Block& values, Voice& state, const Frames& frames, float* peaks, Arrays& a)
        : engine(owner), block(values), voice(state), meter(owner.meter_.beginBlock()),
          line{owner.line_[0].cursor(), owner.line_[1].cursor()},
          feedbackSign{owner.feedbackSign_[0], owner.feedbackSign_[1]},
          signWaiting{values.signWaiting[0], values.signWaiting[1]},
          io(frames),
          runPeaks(peaks),
          filterFirst(values.filterOn && values.filterPlace == FilterPlace::Input),
          tapFiltered(values.filterOn && values.filterPlace == FilterPlace::Feedback),
          detectorLength(state.drive.length()),
          inverseDetectorLength(1.0f / static_cast<float>(detectorLength)),
          steadyBase(values.steadyBase),
          dry(a.dry), filtered(a.filtered), raw(a.raw), wetSamples(a.wetSamples), mixed(a.mixed), lfoOut(a.lfoOut),
          result(a.result), taps(a.taps), levels(a.levels), sent(a.sent), got(a.got), source(a.source) {}

    DelayEngine& engine;
    // The loops work on a copy of the block's values, an object of its
    // own, which the compiler can keep in registers: stores into the rings
    // or the arrays cannot touch it. The audio state is the engine's own:
    // the loops keep what they carry from sample to sample in locals, and
    // a block of any length saves copying it in and out.
    Block& block;
    Voice& voice;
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

    // A steady unit clock that nothing modulates stays at rest: its factor
    // from the modulation is exactly 1, since the modulation sum is finite
    // or the bound of 1 where it is not, and 2^(m * 0) is 1.
    template <bool kRamping>
    bool clocksStayAtRest() const {
        const bool unitBase = kRamping ? block.vcoManual == 0.0f : steadyBase == 1.0f;
        const bool unmodulated =
            !block.modulationOn || (block.clockDepth.value == 0.0f && block.clockDepth.step == 0.0f);
        return unitBase && unmodulated && voice.clock[0].atUnitRest() && voice.clock[1].atUnitRest();
    }
};

}  // namespace corvane
