// The audio processor of one effect instance: two delay lines with feedback,
// clocked mode, modulation, filter, drive and reverb, driven by the 50
// normalised parameters.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Clocked.h"
#include "Drive.h"
#include "DelayLine.h"
#include "EngineListener.h"
#include "Filter.h"
#include "InputMeter.h"
#include "Modulation.h"
#include "Parameters.h"
#include "Reverb.h"
#include "Smoothed.h"

namespace corvane {

// Host time supplied with a block; either part may be missing.
struct HostTime {
    bool hasTempo = false;
    float tempoBpm = 0.0f;
    bool hasPosition = false;
    double positionQuarters = 0.0;
};

class DelayEngine {
public:
    DelayEngine();

    // May be set once before use; nullptr for none.
    void setListener(EngineListener* listener) { listener_ = listener; }

    // Any thread, also while a block renders.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;

    // Host thread, never while a block renders.
    void resume(float sampleRate, int32_t outputLatency, const HostTime& time = {});
    void suspend();

    // Audio thread. Inputs and outputs may share memory.
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time = {});
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 const HostTime& time = {});

    // User-interface thread: peak magnitude per channel since the last call.
    void getInputPeaks(float& left, float& right) { meter_.takePeaks(left, right); }

    float sampleRate() const { return sampleRate_; }
    float delayTimeMs(int32_t line) const { return line_[line & 1].timeMs.load(std::memory_order_relaxed); }
    float lfoRateHz() const { return lfoRateHz_.load(std::memory_order_relaxed); }
    // False when a buffer could not be allocated; the engine then passes its
    // input through until the next successful resume.
    bool buffersReady() const { return buffersReady_; }

private:
    struct LineSettings {
        std::atomic<float> timeFraction{0.0f};
        std::atomic<float> rangeMs{5000.0f};
        std::atomic<float> timeMs{1.0f};
        int32_t mode = 0;
        int32_t numerator = 0;
        int32_t denominator = 0;
    };

    template <bool kAdding>
    void render(const float* const* inputs, float* const* outputs, int32_t frames, const HostTime& time);
    template <bool kAdding>
    void passThrough(const float* const* inputs, float* const* outputs, int32_t frames);

    void applyParameter(int32_t index, float v);
    void recomputeTempoValues(int32_t which);
    void applyHostTempo(const HostTime& time);
    void placeReadPosition(int32_t line);
    void setSampleRateValues(float sampleRate);
    bool allocateRateBuffers();
    void clearAudioState();
    void applyPendingSigns();
    int32_t delaySamples(int32_t line) const;

    EngineListener* listener_ = nullptr;

    // Parameter store: the value each parameter keeps.
    std::atomic<float> stored_[kNumParams];

    // Sample-rate values.
    float sampleRate_ = 44100.0f;
    int32_t intSampleRate_ = 44100;
    int32_t jumpLength_ = 4410;
    float jumpCoefficient_ = 0.0f;
    float cutoffCeiling_ = 0.0f;
    bool buffersReady_ = false;

    // Smoothed values.
    Smoothed inputGain_, outputGain_, mix_;
    Smoothed feedback_[2], feedbackPan_[2];
    Smoothed sourceBlend_, filterModDepth_, cutoff_, resonance_, clockModDepth_, driveGain_;

    // Delay lines and the values that place their read positions.
    DelayLine lines_[2];
    LineSettings line_[2];
    float tempoBpm_ = 120.0f;

    // Feedback and output signs, each with a change waiting to be applied.
    float feedbackSign_[2] = {1.0f, 1.0f};
    float outputSign_[2] = {1.0f, 1.0f};
    std::atomic<bool> feedbackSignPending_[2] = {false, false};
    std::atomic<bool> outputSignPending_[2] = {false, false};
    float feedbackTap_[2] = {0.0f, 0.0f};
    float previousOut_[2] = {0.0f, 0.0f};

    // Jump smoothing after a delay-time change.
    std::atomic<int32_t> jumpCounter_{0};
    float previousWet_[2] = {0.0f, 0.0f};

    float antiDenormal_ = 1e-8f;

    // Stage switches and placements.
    std::atomic<bool> filterOn_{false}, driveOn_{false}, modulationOn_{false};
    std::atomic<bool> clocked_{true}, reverbOn_{false}, bypass_{false};
    std::atomic<bool> reverbTakesDry_{false};

    InputMeter meter_;
    AntiAlias antiAlias_;
    ClockedLines clockedLines_;
    std::atomic<float> vcoManual_{0.0f};
    Modulation modulation_;
    std::atomic<float> lfoRateHz_{3.0f};
    StateVariableFilter filter_;
    DriveDetector drive_;
    Reverb reverb_;
};

}  // namespace corvane
