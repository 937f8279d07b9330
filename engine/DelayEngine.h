// The audio processor of one effect instance: two delay lines with feedback,
// clocked mode, modulation, filter, drive and reverb, driven by the 50
// normalised parameters.
//
// Threads: setParameter may come from any thread, also while a block renders;
// resume and suspend come from the host while no block renders; the process
// calls run on the audio thread. What the parameter path (ParameterPath)
// hands to the audio thread is taken over at the start of a block, or of a
// piece of at most 256 frames for a new delay; nothing takes a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/Clocked.h"
#include "engine/DelayJump.h"
#include "engine/DelayLine.h"
#include "engine/Drive.h"
#include "engine/EngineListener.h"
#include "engine/EngineOptions.h"
#include "engine/FeedbackMatrix.h"
#include "engine/Filter.h"
#include "engine/HostTime.h"
#include "engine/InputMeter.h"
#include "engine/Modulation.h"
#include "engine/OutputSigns.h"
#include "engine/ParameterPath.h"
#include "engine/Reverb.h"
#include "engine/RunWeights.h"
#include "engine/Smoothed.h"
#include "params/Parameters.h"

namespace corvane {

class DelayEngine {
public:
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32_t kDefaultLatency = 1024;

    // Wide vectors: the wide lanes for the loops over arrays (AVX2 on x86),
    // where the processor has them; the output is the same without.
    explicit DelayEngine(const EngineOptions& options = {}, bool wideVectors = hasWideVectors());
    static bool hasWideVectors();
    DelayEngine(const DelayEngine&) = delete;
    DelayEngine& operator=(const DelayEngine&) = delete;

    // Set before use; nullptr for none.
    void setListener(EngineListener* listener) { path_.setListener(listener); }

    // Any thread. A value outside 0..1 is kept and given back as it came,
    // but the engine works with the nearest end of the range; one that is
    // not finite changes nothing.
    void setParameter(int32_t index, float value) { path_.apply(index, value); }
    float getParameter(int32_t index) const { return isParam(index) ? path_.given(index) : 0.0f; }

    // Host thread, never while a block renders.
    void resume(float sampleRate, int32_t outputLatency, const HostTime& time = {});
    void suspend();

    // Audio thread. Inputs and outputs may be the same buffers.
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time = {});
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const HostTime& time = {});

    // Audio thread, before a run: all 50 normalised values at once, for an
    // owner that holds every value for a whole run. What did not change
    // since the last set is left alone, the LFO trigger is not read (it
    // fires on a write), the LFO phases spread again, and the reverb is
    // tuned again only for another type. No listener hears of it.
    void takeValues(const float* values);
    // Audio thread: `frames` interleaved (left, right) pairs rendered in
    // place. peaks[0..1] are raised to the largest magnitude of each
    // channel's dry signal. inputSilent: the input is not read and counts
    // as zeros.
    void processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent, float peaks[2]);

    // User-interface thread: peak magnitude per channel since the last call.
    void getInputPeaks(float& left, float& right) { meter_.takePeaks(left, right); }

    float sampleRate() const { return path_.sampleRate(); }
    // The time a line really uses, in ms: free or from the note value.
    float delayTimeMs(int32_t line) const { return path_.delayTimeMs(line); }
    float lfoRateHz() const { return path_.lfoRateHz(); }
    // Cutoff the filter glides to, before modulation.
    float filterCutoffHz() const { return path_.glide(ParameterPath::kCutoff).target; }
    // More values the handlers derive, for inspection.
    float inputGainTarget() const { return path_.glide(ParameterPath::kInputGain).target; }
    float outputGainTarget() const { return path_.glide(ParameterPath::kOutputGain).target; }
    float driveGainTarget() const { return path_.glide(ParameterPath::kDriveGain).target; }
    float vcoManualOctaves() const { return path_.vcoManual(); }
    float envelopeCoefficient() const { return path_.envelopeA(); }
    float tempoBpm() const { return path_.tempoBpm(); }
    // Audio-thread state, for inspection between blocks.
    const StateVariableFilter& filterStage() const { return filter_; }
    const ClockedLine& clockStage(int32_t line) const { return clock_[line & 1]; }
    // False after a buffer could not be allocated: the engine then passes
    // its input through until a resume succeeds.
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
    // runPeaks: where given, raised to the largest magnitude of each
    // channel's dry signal in the block.
    void render(const Frames& io, int32_t frames, const HostTime& time, float* runPeaks);
    // What a block takes over from the parameter path when it starts.
    struct Block {
        Ramp inputGain, outputGain, mix, feedback[2], pan[2];
        Ramp source, filterDepth, cutoff, resonance, clockDepth, driveGain;
        bool clocked, filterOn, driveOn, modulationOn, reverbOn, bypass, reverbTakesDry;
        FilterType filterType;
        FilterPlace filterPlace;
        LfoWave wave;
        float lfoIncrement, vcoManual, envelopeA, envelopeB, reverbAmount;
        // Clocked: the clock ratio without modulation, at the block's start.
        float steadyBase;
        bool signWaiting[2];
    };
    void takeOver(Block& block, int32_t frames, const bool fading[2]);
    // What a block's stages share, and the stages in signal-flow order
    // (BlockPass.h and one header each).
    struct BlockPass;
    struct InputStage;
    struct LeanLineLoop;
    struct FullLineLoop;
    struct OutputStage;
    template <bool kRamping, bool kClocked, bool kLean>
    void runPieces(const Frames& io, int32_t frames, const Block& block, float* runPeaks);
    template <bool kRamping, bool kClocked, bool kLean>
    void runBaseline(const Frames& io, int32_t frames, const Block& block, float* runPeaks);
    template <bool kRamping, bool kClocked>
    void runWide(const Frames& io, int32_t frames, const Block& block, float* runPeaks);
    void passThrough(const Frames& io, int32_t frames);

    void setSampleRateValues(float sampleRate);
    bool allocateLines();
    void clearAudioState();
    void clearLines();
    void recoverFiniteState();
    float steadyClockBase(float depth, float manual);
    void takeParameterRequests();
    void retuneReverb();
    void placeDelayRequests();

    const EngineOptions options_;
    const bool wideVectors_;
    ParameterPath path_;

    bool buffersReady_ = false;

    template <bool kClocked>
    void recallSends(int32_t frames);

    // Audio state, by stage. The block loops copy what they change from
    // sample to sample into locals and back, apart from the rings.
    Drive drive_;
    EnvelopeFollower envelope_;
    Lfo lfo_;
    StateVariableFilter filter_;
    AntiAlias antiAlias_;
    ClockedLine clock_[2];
    FeedbackTaps taps_;
    OutputSigns outputSigns_;
    DelayJump jump_;
    // Added with alternating sign before the reverb, so that its state never
    // decays into denormals.
    float antiDenormal_ = 1e-8f;
    // The cutoff's modulation from the sample before, for the next one.
    float cutoffFactor_ = 1.0f;
    // Nothing compares equal to the NaN the first block finds here.
    float steadyClockInputs_[2] = {__builtin_nanf(""), __builtin_nanf("")};
    float steadyClock_ = 1.0f;
    // The last block's values, kept for the next block while no write came
    // and they left no ramp or sign change to follow.
    Block kept_;
    bool keptValid_ = false;
    uint32_t keptWrites_ = 0;
    RunWeights envelopeWeights_;
    DelayLine line_[2];
    InputMeter meter_;
    SineTable sineTable_;
    Reverb reverb_;
};

}  // namespace corvane
