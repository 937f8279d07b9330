// The variants of a block, each a template of the stages in signal-flow
// order; FullBlocks.cpp, LeanBlocks.cpp and WideBlocks.cpp compile them apart.
#pragma once

#include "engine/BlockPass.h"
#include "engine/FullLineLoop.h"
#include "engine/InputStage.h"
#include "engine/LeanLineLoop.h"
#include "engine/OutputStage.h"

namespace corvane {

// The end of a block's audio state. In plain mode the line itself holds the
// sends that clocked mode interpolates between: the history is read back once
// per block instead of kept per sample.
template <bool kClocked>
void DelayEngine::keepVoice(int32_t frames) {
    if (!kClocked && frames > 0)
        for (int32_t l = 0; l < 2; ++l) voice_.clock[l].recall(line_[l].cursor(), frames);
}

template <bool kRamping, bool kClocked, bool kLean>
void DelayEngine::runPieces(const Frames& io, int32_t frames, const Block& block, float* runPeaks) {
    Block values = block;
    BlockPass::Arrays arrays;
    BlockPass pass(*this, values, voice_, io, runPeaks, arrays);
    InputStage input{pass};
    LeanLineLoop leanLines{pass};
    FullLineLoop fullLines{pass};
    OutputStage output{pass};
    if (kLean) envelopeWeights_.update(block.envelopeA, pass.detectorLength);
    for (int32_t start = 0; start < frames; start += BlockPass::kPiece) {
        const int32_t n = frames - start < BlockPass::kPiece ? frames - start : BlockPass::kPiece;
        input.step<kRamping, kClocked, kLean>(start, n);
        if constexpr (kLean)
            leanLines.step<kRamping, kClocked>(n);
        else
            fullLines.step<kRamping, kClocked>(n);
        const float* rawOut[2] = {kLean ? pass.wet[0] : pass.raw[0], kLean ? pass.wet[1] : pass.raw[1]};
        output.applySigns(rawOut, n);
        output.step<kRamping>(start, n);
    }

    meter_.endBlock(pass.meter);
    line_[0].keep(pass.line[0]);
    line_[1].keep(pass.line[1]);
    if (kLean) voice_.cutoffFactor = 1.0f;
    keepVoice<kClocked>(frames);
}

// Each variant with all it calls in line: for the baseline instruction set,
// and for processors with wide lanes (AVX2 on x86), where the loops over
// arrays of a lean block take eight lanes at a time. A full block runs one
// sample at a time and gains nothing from the wider lanes.
template <bool kRamping, bool kClocked, bool kLean>
[[gnu::flatten]] void DelayEngine::runBaseline(const Frames& io, int32_t frames, const Block& block,
                                               float* runPeaks) {
    runPieces<kRamping, kClocked, kLean>(io, frames, block, runPeaks);
}

template <bool kRamping, bool kClocked>
[[gnu::flatten, CORVANE_WIDE_LANES]] void DelayEngine::runWide(const Frames& io, int32_t frames, const Block& block,
                                                               float* runPeaks) {
    runPieces<kRamping, kClocked, true>(io, frames, block, runPeaks);
}

}  // namespace corvane
