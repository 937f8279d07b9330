// The output stage of a piece: the output sign, the mix, the reverb, the
// glide after a delay change, the dry signal, the output gain and bypass.
#pragma once

#include "engine/BlockPass.h"

namespace corvane {

struct DelayEngine::OutputStage {
    BlockPass& pass;

    // A waiting output inversion flips where the raw output crosses zero;
    // without one the mix applies the output sign.
    void applySigns(const float* const* rawOut, int32_t n) {
        for (int32_t l = 0; l < 2; ++l) {
            const float* r = rawOut[l];
            float* w = pass.wet[l];
            float before = pass.voice.previousOut[l];
            if (n > 0) pass.voice.previousOut[l] = r[n - 1];
            pass.mixSign[l] = pass.voice.outputSign[l];
            if (!pass.signWaiting[l]) continue;
            pass.mixSign[l] = 1.0f;
            int32_t flipAt = n;
            for (int32_t i = 0; i < n && flipAt == n; ++i) {
                if (std::copysign(before, r[i]) != before) flipAt = i;
                before = r[i];
            }
            for (int32_t i = 0; i < flipAt; ++i) w[i] *= pass.voice.outputSign[l];
            if (flipAt < n) {
                pass.signWaiting[l] = false;
                if (pass.engine.outputSignChange_[l].take()) pass.voice.outputSign[l] = pass.engine.storedOutputSign(l);
                for (int32_t i = flipAt; i < n; ++i) w[i] *= pass.voice.outputSign[l];
            }
        }
    }

    // The mix, the reverb on it, then the glide after a delay change, which
    // is a recursion and runs on its own before the rest. Without the reverb
    // the mix goes straight on to the outputs.
    template <bool kRamping>
    void step(int32_t start, int32_t n) {
        const float* inL = pass.pieceIn[0];
        const float* inR = pass.pieceIn[1];
        float* outL = pass.io.out[0] + static_cast<ptrdiff_t>(start) * pass.io.stride;
        float* outR = pass.io.out[1] + static_cast<ptrdiff_t>(start) * pass.io.stride;
        const float pieceDenormal = pass.voice.antiDenormal;
        const bool reverbTakesDry = pass.block.reverbTakesDry, bypass = pass.block.bypass;
        // The piece's own arrays, which the outputs never overlap.
        const float* __restrict wetL = pass.wet[0];
        const float* __restrict wetR = pass.wet[1];
        const float* __restrict dryL = pass.dryAt[0];
        const float* __restrict dryR = pass.dryAt[1];
        float* __restrict mixedL = pass.mixed[0];
        float* __restrict mixedR = pass.mixed[1];
        const float signL = pass.mixSign[0], signR = pass.mixSign[1];
        // Each choice a constant of its own loop: `takesDry` (the reverb
        // takes the dry signal), `reverb`, `gliding`.
        auto mix = [&](int32_t i, float wetShare, float& mL, float& mR, auto takesDry) {
            const float denormal = (i & 1) ? pieceDenormal : -pieceDenormal;
            mL = wetL[i] * (wetShare * signL);
            mR = wetR[i] * (wetShare * signR);
            if constexpr (decltype(takesDry)::value) {
                mL += (1.0f - wetShare) * dryL[i];
                mR += (1.0f - wetShare) * dryR[i];
            }
            mL += denormal;
            mR += denormal;
        };
        const bool throughReverb = pass.block.reverbOn;
        Ramp mixFirst = pass.block.mix, mixAgain = pass.block.mix;
        if (throughReverb) {
            if (reverbTakesDry)
                for (int32_t i = 0; i < n; ++i)
                    mix(i, nextValue<kRamping>(mixFirst), mixedL[i], mixedR[i], std::true_type{});
            else
                for (int32_t i = 0; i < n; ++i)
                    mix(i, nextValue<kRamping>(mixFirst), mixedL[i], mixedR[i], std::false_type{});
            pass.engine.reverb_.process(mixedL, mixedR, n, pass.block.reverbAmount);
        }
        if (n & 1) pass.voice.antiDenormal = -pass.voice.antiDenormal;

        float* __restrict resultL = pass.result[0];
        float* __restrict resultR = pass.result[1];
        Ramp gain = pass.block.outputGain;
        float previousWet0 = pass.voice.previousWet[0], previousWet1 = pass.voice.previousWet[1];
        const float jumpCoefficient = pass.engine.jumpCoefficient_;
        auto finishSample = [&](int32_t i, auto gliding, auto reverb, auto takesDry, auto store) {
            const float gOut = nextValue<kRamping>(gain);
            const float wetShare = nextValue<kRamping>(mixAgain);
            float mL, mR;
            if constexpr (decltype(reverb)::value) {
                mL = mixedL[i];
                mR = mixedR[i];
            } else {
                mix(i, wetShare, mL, mR, takesDry);
            }
            if constexpr (decltype(gliding)::value) {
                mL = jumpCoefficient * previousWet0 + (1.0f - jumpCoefficient) * mL;
                mR = jumpCoefficient * previousWet1 + (1.0f - jumpCoefficient) * mR;
            }
            previousWet0 = mL;
            previousWet1 = mR;
            if constexpr (!decltype(takesDry)::value) {
                mL += (1.0f - wetShare) * dryL[i];
                mR += (1.0f - wetShare) * dryR[i];
            }
            store(i, mL * gOut, mR * gOut);
        };
        const int32_t glide = pass.voice.jumpCounter < n ? pass.voice.jumpCounter : n;
        auto finish = [&](auto store) {
            auto each = [&](auto reverb, auto takesDry) {
                for (int32_t i = 0; i < glide; ++i) finishSample(i, std::true_type{}, reverb, takesDry, store);
                // The host's outputs never overlap the piece's arrays.
#pragma GCC ivdep
                for (int32_t i = glide; i < n; ++i) finishSample(i, std::false_type{}, reverb, takesDry, store);
            };
            if (throughReverb) {
                if (reverbTakesDry)
                    each(std::true_type{}, std::true_type{});
                else
                    each(std::true_type{}, std::false_type{});
            } else {
                if (reverbTakesDry)
                    each(std::false_type{}, std::true_type{});
                else
                    each(std::false_type{}, std::false_type{});
            }
        };
        // Plain channel arrays take the samples as they are finished; the
        // rest goes out from the piece's copy. Bypassed, every stage has run
        // all the same, and the input goes out.
        if (bypass || pass.io.stride != 1) {
            finish([&](int32_t i, float l, float r) {
                resultL[i] = l;
                resultR[i] = r;
            });
            writeOutput(outL, pass.io.stride, bypass ? inL : resultL, n, pass.io.adding);
            writeOutput(outR, pass.io.stride, bypass ? inR : resultR, n, pass.io.adding);
        } else if (pass.io.adding) {
            finish([&](int32_t i, float l, float r) {
                outL[i] += l;
                outR[i] += r;
            });
        } else {
            finish([&](int32_t i, float l, float r) {
                outL[i] = l;
                outR[i] = r;
            });
        }
        pass.voice.jumpCounter -= glide;
        pass.block.outputGain = gain;
        pass.block.mix = mixAgain;
        pass.voice.previousWet[0] = previousWet0;
        pass.voice.previousWet[1] = previousWet1;
    }
};

}  // namespace corvane
