// The effect in plain code, one sample at a time: the same operations as
// DelayEngine and, sample for sample, the same output bits. Each stage is a
// small class of its own in this folder, and the parameter path is the one
// DelayEngine uses (ParameterPath); this class holds the signal flow of a
// sample (render), which reads from top to bottom.
//
// Float operations round, so the same bits need the same operations in the
// same order. Where DelayEngine works over a block, the order is the block's
// and this engine follows it sample by sample: the ramps' steps fixed at the
// block's start, the detector's sums rebuilt there, the anti-alias low-pass
// in groups of four frames, and in a block without filter, drive,
// modulation and reverb the envelope in closed form over runs of 256.
//
// Threads: setParameter may come from any thread; what the audio thread
// reads of it is kept in single atomic words (Shared) and taken over at the
// start of a block, a new delay at the next sample.
#pragma once

#include <cstdint>

#include "engine/EngineListener.h"
#include "engine/EngineOptions.h"
#include "engine/HostTime.h"
#include "engine/ParameterPath.h"
#include "engine/reference/AntiAlias.h"
#include "engine/reference/Drive.h"
#include "engine/reference/Filter.h"
#include "engine/reference/InputMeter.h"
#include "engine/reference/Lines.h"
#include "engine/reference/Modulation.h"
#include "engine/reference/Reverb.h"
#include "engine/RunWeights.h"
#include "params/Parameters.h"

namespace corvane {

class ReferenceEngine {
public:
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32_t kDefaultLatency = 1024;

    explicit ReferenceEngine(const EngineOptions& options = {});
    ReferenceEngine(const ReferenceEngine&) = delete;
    ReferenceEngine& operator=(const ReferenceEngine&) = delete;

    // Set before use; nullptr for none.
    void setListener(EngineListener* listener) { path_.setListener(listener); }

    // Any thread. A value outside 0..1 is given back as it came and works as
    // the nearest end of the range; one that is not finite changes nothing.
    void setParameter(int32_t index, float value) { path_.apply(index, value); }
    float getParameter(int32_t index) const { return isParam(index) ? path_.given(index) : 0.0f; }

    // Host thread, never while a block renders.
    void resume(float sampleRate, int32_t outputLatency, const HostTime& time = {});
    void suspend();

    // Audio thread. Inputs and outputs may be the same buffers.
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time = {});
    void process(const float* const* inputs, float* const* outputs, int32_t frames, const HostTime& time = {});

    // Audio thread, before a run: all 50 values at once, for an owner that
    // holds every value for a whole run. What did not change since the last
    // set is left alone, the LFO trigger is not read, the LFO phases spread
    // again, and the reverb is tuned again only for another type. No
    // listener hears of it.
    void takeValues(const float* values) { path_.takeValues(values); }
    // Audio thread: `frames` interleaved (left, right) pairs rendered in
    // place; peaks[0..1] raised to the largest magnitude of each channel's
    // dry signal. inputSilent: the input is not read and counts as zeros.
    void processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent, float peaks[2]);

    // Any thread: the peak magnitude per channel since the last call.
    void getInputPeaks(float& left, float& right) { meter_.takePeaks(left, right); }

    float sampleRate() const { return path_.sampleRate(); }
    float delayTimeMs(int32_t line) const { return path_.delayTimeMs(line); }
    float lfoRateHz() const { return path_.lfoRateHz(); }
    bool buffersReady() const { return buffersReady_; }

private:
    // Where a block's samples come from and go to: each channel's samples
    // `stride` floats apart.
    struct Frames {
        const float* in[2];
        float* out[2];
        int32_t stride;
        bool silent;  // the input is not read and counts as zeros
        bool adding;
    };
    // peaks: where given, raised to the largest magnitude of each channel's
    // dry signal.
    void render(const Frames& io, int32_t frames, const HostTime& time, float* peaks);
    void setSampleRateValues(float sampleRate);
    bool allocateLines();
    bool takeDelayRequest(int32_t line);
    void configureReverb();
    void clearAudioState();
    void recoverFiniteState(reference::FilterPlace place);

    const EngineOptions options_;
    ParameterPath path_;

    bool buffersReady_ = false;

    // Audio state, by stage.
    reference::InputMeter meter_;
    reference::StateVariableFilter filter_;
    reference::AntiAliasLowPass antiAlias_;
    reference::Drive drive_;
    reference::EnvelopeFollower envelope_;
    reference::EnvelopeRun envelopeRun_;
    RunWeights runWeights_;
    reference::Lfo lfo_{options_.sineInverted};
    reference::DelayLine line_[2];
    reference::LineClock clock_[2];
    reference::Reverb reverb_;
    float feedbackTap_[2] = {0.0f, 0.0f};
    float feedbackSign_[2] = {1.0f, 1.0f};
    float outputSign_[2] = {1.0f, 1.0f};
    float previousOut_[2] = {0.0f, 0.0f};
    float previousWet_[2] = {0.0f, 0.0f};
    float antiDenormal_ = 1e-8f;
    float cutoffFactor_ = 1.0f;
    int32_t jumpCounter_ = 0;
};

}  // namespace corvane
