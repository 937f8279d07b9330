// The audio processor of one effect instance: two delay lines with feedback,
// clocked mode, modulation, filter, drive and reverb, driven by the 50
// normalised parameters.
//
// Threads: setParameter may come from any thread, also while a block renders;
// resume and suspend come from the host while no block renders; the process
// calls run on the audio thread. What the parameter path hands to the audio
// thread is kept in single atomic words (Shared) and taken over at the start
// of a block, or of a piece of at most 256 frames for a new delay; nothing
// takes a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/Clocked.h"
#include "engine/DelayLine.h"
#include "engine/Drive.h"
#include "engine/EngineListener.h"
#include "engine/EngineOptions.h"
#include "engine/Filter.h"
#include "engine/HostTime.h"
#include "engine/InputMeter.h"
#include "engine/Modulation.h"
#include "params/Parameters.h"
#include "engine/Reverb.h"
#include "engine/Shared.h"
#include "engine/Smoothed.h"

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
    void setListener(EngineListener* listener) { listener_ = listener; }

    // Any thread.
    void setParameter(int32_t index, float value);
    // A value outside 0..1 is kept and given back as it came, but the engine
    // works with the nearest end of the range; one that is not finite
    // changes nothing.
    float getParameter(int32_t index) const { return isParam(index) ? static_cast<float>(given_[index]) : 0.0f; }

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

    float sampleRate() const { return sampleRate_; }
    // The time a line really uses, in ms: free or from the note value.
    float delayTimeMs(int32_t line) const { return lines_[line & 1].timeMs; }
    float lfoRateHz() const { return lfo_.rateHz; }
    // Cutoff the filter glides to, before modulation.
    float filterCutoffHz() const { return cutoff_.target; }
    // More values the handlers derive, for inspection.
    float inputGainTarget() const { return inputGain_.target; }
    float outputGainTarget() const { return outputGain_.target; }
    float driveGainTarget() const { return driveGain_.target; }
    float vcoManualOctaves() const { return vcoManual_; }
    float envelopeCoefficient() const { return envelopeA_; }
    float tempoBpm() const { return tempoBpm_; }
    // Audio-thread state, for inspection between blocks.
    const StateVariableFilter& filterStage() const { return voice_.filter; }
    const ClockedLine& clockStage(int32_t line) const { return voice_.clock[line & 1]; }
    // False after a buffer could not be allocated: the engine then passes
    // its input through until a resume succeeds.
    bool buffersReady() const { return buffersReady_; }

private:
    enum TempoBits : int32_t { kLeftBit = 1, kRightBit = 2, kLfoBit = 4, kAllBits = 7 };

    // What the parameter path keeps for each delay line.
    struct LineSettings {
        Shared<float> timeFraction{0.0f};
        Shared<float> rangeMs{5000.0f};
        Shared<float> timeMs{1.0f};
        Shared<int32_t> mode{0};
        Shared<int32_t> numerator{0};
        Shared<int32_t> denominator{0};
    };
    struct LfoSettings {
        Shared<int32_t> wave{0};
        Shared<float> rateHz{0.01f};
        Shared<float> increment{0.0f};
        Shared<float> offset{0.0f};
        Shared<int32_t> mode{0};
        Shared<int32_t> numerator{0};
        Shared<int32_t> denominator{0};
        Flag spread;
        Flag restart;
    };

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

    void applyParameter(int32_t index, float v, float q, bool changed);
    // Parts of applyParameter, by kind of parameter; each answers whether
    // the index was its own.
    bool applyGlideTarget(int32_t index, float v);
    bool applyChoice(int32_t index, float q, bool changed);
    bool applyTimeValue(int32_t index, float v, float q, bool changed);
    // The value kept for a write of v, which the options can leave unrounded.
    float keptValue(int32_t index, float v) const;
    void placeTimesFromValues();
    void recomputeTempoValues(int32_t which);
    void recomputeLine(int32_t line);
    void applyHostTempo(const HostTime& time);
    void setLfoRate();
    void setCutoffTarget();
    void setEnvelopeSpeed();
    void setSampleRateValues(float sampleRate);
    bool allocateLines();
    void clearAudioState();
    void clearLines();
    void recoverFiniteState();
    float steadyClockBase(float depth, float manual);
    void takeParameterRequests();
    void retuneReverb();
    int32_t delaySamples(int32_t line) const;
    // The signs the inversion switches ask for: 1, or -1 when on.
    float storedFeedbackSign(int32_t line) const { return 1.0f - 2.0f * stored_[kDlyLFbInv + line]; }
    float storedOutputSign(int32_t line) const { return 1.0f - 2.0f * stored_[kDlyLDlyInv + line]; }
    void notify(int32_t index, float value) {
        if (listener_) listener_->parameterApplied(index, value);
    }

    EngineListener* listener_ = nullptr;
    const EngineOptions options_;
    const bool wideVectors_;

    // Parameter path: what getParameter gives back, and the same within 0..1,
    // which the handlers work with.
    Shared<float> given_[kNumParams];
    Shared<float> stored_[kNumParams];
    LineSettings lines_[2];
    LfoSettings lfo_;
    Shared<float> tempoBpm_{120.0f};
    Shared<float> vcoManual_{0.0f};
    Shared<float> envelopeA_{0.0f}, envelopeB_{0.0f};
    Shared<int32_t> filterType_{0}, filterPlace_{0};
    Shared<int32_t> reverbType_{0};
    Shared<float> reverbAmount_{0.0f};
    Shared<bool> reverbTakesDry_{false};
    Flag reverbRetune_, reverbDamping_;
    Shared<bool> filterOn_{false}, driveOn_{false}, modulationOn_{false};
    Shared<bool> clocked_{false}, reverbOn_{false}, bypass_{false};
    Flag feedbackSignChange_[2], outputSignChange_[2];
    // Counts the writes that can change what a block takes over; a repeated
    // host tempo does not count.
    std::atomic<uint32_t> parameterWrites_{0};

    // Every value that glides over a block.
    std::array<Smoothed*, 13> gliding() {
        return {&inputGain_,      &outputGain_,  &mix_,            &feedback_[0], &feedback_[1], &feedbackPan_[0],
                &feedbackPan_[1], &sourceBlend_, &filterModDepth_, &cutoff_, &resonance_, &clockModDepth_,
                &driveGain_};
    }
    Smoothed inputGain_, outputGain_, mix_;
    Smoothed feedback_[2], feedbackPan_[2];
    Smoothed sourceBlend_, filterModDepth_, cutoff_, resonance_, clockModDepth_, driveGain_;

    // Sample-rate values: written by resume, read by the parameter path.
    Shared<float> sampleRate_{kDefaultSampleRate};
    Shared<int32_t> detectorLength_{4};
    int32_t jumpLength_ = 4410;
    float jumpCoefficient_ = 0.0f;
    float slowCoefficient_ = 0.0f;
    float cutoffCeiling_ = 0.0f;
    bool buffersReady_ = false;

    // Audio state. What the per-sample loops change, apart from the rings,
    // is one plain struct that a block copies into its locals and back.
    struct Voice {
        Drive drive;
        EnvelopeFollower envelope;
        Lfo lfo;
        StateVariableFilter filter;
        AntiAlias antiAlias;
        ClockedLine clock[2];
        float feedbackTap[2] = {0.0f, 0.0f};
        float previousOut[2] = {0.0f, 0.0f};
        float previousWet[2] = {0.0f, 0.0f};
        float outputSign[2] = {1.0f, 1.0f};
        float antiDenormal = 1e-8f;
        float cutoffFactor = 1.0f;
        int32_t jumpCounter = 0;

        // What the line loops carry from block to block, from silence.
        void resetLineLoop() {
            for (int32_t l = 0; l < 2; ++l) {
                feedbackTap[l] = previousOut[l] = 0.0f;
                clock[l].reset();
            }
            drive.reset();
            envelope.reset();
            antiAlias.reset();
        }
    };
    template <bool kClocked>
    void keepVoice(int32_t frames);

    Voice voice_;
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
    float feedbackSign_[2] = {1.0f, 1.0f};
    InputMeter meter_;
    SineTable sineTable_;
    Reverb reverb_;
};

}  // namespace corvane
