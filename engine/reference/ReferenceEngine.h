// The effect in plain code, one sample at a time: the same operations as
// DelayEngine and, sample for sample, the same output bits. Each stage is a
// small class of its own in this folder; this class holds the parameter path
// and the signal flow of a sample (render), which reads from top to bottom.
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
#include "params/Parameters.h"
#include "engine/Shared.h"
#include "engine/reference/AntiAlias.h"
#include "engine/reference/Drive.h"
#include "engine/reference/Filter.h"
#include "engine/reference/InputMeter.h"
#include "engine/reference/Lines.h"
#include "engine/reference/Modulation.h"
#include "engine/reference/Reverb.h"

namespace corvane {

class ReferenceEngine {
public:
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32_t kDefaultLatency = 1024;

    explicit ReferenceEngine(const EngineOptions& options = {});
    ReferenceEngine(const ReferenceEngine&) = delete;
    ReferenceEngine& operator=(const ReferenceEngine&) = delete;

    // Set before use; nullptr for none.
    void setListener(EngineListener* listener) { listener_ = listener; }

    // Any thread. A value outside 0..1 is given back as it came and works as
    // the nearest end of the range; one that is not finite changes nothing.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const { return isParam(index) ? static_cast<float>(given_[index]) : 0.0f; }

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
    void takeValues(const float* values);
    // Audio thread: `frames` interleaved (left, right) pairs rendered in
    // place; peaks[0..1] raised to the largest magnitude of each channel's
    // dry signal. inputSilent: the input is not read and counts as zeros.
    void processInterleaved(float* interleavedStereo, int32_t frames, bool inputSilent, float peaks[2]);

    // Any thread: the peak magnitude per channel since the last call.
    void getInputPeaks(float& left, float& right) { meter_.takePeaks(left, right); }

    float sampleRate() const { return sampleRate_; }
    float delayTimeMs(int32_t line) const { return lines_[line & 1].timeMs; }
    float lfoRateHz() const { return lfoRateHz_; }
    bool buffersReady() const { return buffersReady_; }

private:
    // A value that glides from its current value to its target over a
    // block: the step is fixed when the block starts, and the block's end
    // lands on the target.
    struct Smoothed {
        Shared<float> target;
        float current = 0.0f;
        float value = 0.0f, step = 0.0f;  // within a block

        void reset(float v) {
            target = v;
            current = v;
        }
        void begin(float end, float inverseFrames) {
            value = current;
            step = (end - current) * inverseFrames;
        }
        float next() { return value += step; }
        void finish() { current = target; }
    };
    enum Glide : int32_t {
        kInputGain, kOutputGain, kMix, kFeedbackL, kFeedbackR, kPanL, kPanR,
        kSourceBlend, kFilterDepth, kCutoff, kResonance, kClockDepth, kDriveGain, kGlides
    };

    // What the parameter path keeps for each delay line.
    struct LineSettings {
        Shared<float> timeFraction{0.0f};
        Shared<float> rangeMs{5000.0f};
        Shared<float> timeMs{1.0f};
        Shared<int32_t> mode{0};
        Shared<int32_t> numerator{0};
        Shared<int32_t> denominator{0};
        // A new delay in samples for the audio thread; -1 for none.
        Shared<int32_t> requestedDelay{-1};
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
    // peaks: where given, raised to the largest magnitude of each channel's
    // dry signal.
    void render(const Frames& io, int32_t frames, const HostTime& time, float* peaks);
    float keptValue(int32_t index, float v) const;
    void placeTimesFromValues();
    void applyParameter(int32_t index, float v, float q, bool changed);
    void recomputeTempoValues(int32_t which);
    void recomputeLine(int32_t line);
    void applyHostTempo(const HostTime& time);
    void setLfoRate();
    void setEnvelopeSpeed();
    void setSampleRateValues(float sampleRate);
    bool allocateLines();
    void requestDelay(int32_t line);
    bool takeDelayRequest(int32_t line);
    void configureReverb();
    void clearAudioState();
    void recoverFiniteState(reference::FilterPlace place);
    void notify(int32_t index, float value) {
        if (listener_) listener_->parameterApplied(index, value);
    }

    const EngineOptions options_;
    EngineListener* listener_ = nullptr;

    // Parameter path: what getParameter gives back, and the same within 0..1,
    // which the handlers work with.
    Shared<float> given_[kNumParams];
    Shared<float> stored_[kNumParams];
    LineSettings lines_[2];
    Shared<int32_t> lfoWave_{0}, lfoMode_{0}, lfoNumerator_{0}, lfoDenominator_{0};
    Shared<float> lfoRateHz_{0.01f}, lfoIncrement_{0.0f}, lfoOffset_{0.0f};
    Flag lfoRestart_, lfoSpread_;
    Shared<float> tempoBpm_{120.0f};
    Shared<float> vcoManual_{0.0f};
    Shared<float> envelopeA_{0.0f}, envelopeB_{0.0f};
    Shared<int32_t> filterType_{0}, filterPlace_{0}, reverbType_{0};
    Shared<float> reverbAmount_{0.0f};
    Shared<bool> reverbTakesDry_{false};
    Flag reverbRetune_, reverbDamping_;
    Shared<bool> filterOn_{false}, driveOn_{false}, modulationOn_{false};
    Shared<bool> clocked_{false}, reverbOn_{false}, bypass_{false};
    Flag feedbackSignChange_[2], outputSignChange_[2];
    Smoothed glide_[kGlides];

    // Sample-rate values.
    Shared<float> sampleRate_{kDefaultSampleRate};
    int32_t jumpLength_ = 4410;
    float jumpCoefficient_ = 0.0f;
    float slowCoefficient_ = 0.0f;
    float cutoffCeiling_ = 0.0f;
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
