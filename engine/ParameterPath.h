// The parameter path that both engines share: the 50 stored values and the
// working values derived from them (gains, times and delays, tempo and note
// values, the LFO's rate, the envelope's speed, which stages are on), the
// sample-rate values, and the requests the audio thread takes over once.
//
// Threads: apply may come from any thread, also while a block renders;
// setSampleRate from the host while no block renders; what the audio thread
// reads is kept in single atomic words (Shared), so nothing takes a lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/EngineListener.h"
#include "engine/EngineOptions.h"
#include "engine/HostTime.h"
#include "engine/Shared.h"
#include "engine/Smoothed.h"
#include "engine/StageTables.h"
#include "params/Parameters.h"

namespace corvane {

class ParameterPath {
public:
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32_t kNoRequest = -1;

    // The values that glide over a block, in the order a block takes them.
    enum Glide : int32_t {
        kInputGain, kOutputGain, kMix, kFeedbackL, kFeedbackR, kPanL, kPanR,
        kSourceBlend, kFilterDepth, kCutoff, kResonance, kClockDepth, kDriveGain, kGlides
    };
    // What the reverb has to take over at the start of a block.
    enum class ReverbChange { None, Damping, Retune };

    explicit ParameterPath(const EngineOptions& options) : options_(options) {}
    ParameterPath(const ParameterPath&) = delete;
    ParameterPath& operator=(const ParameterPath&) = delete;

    void setListener(EngineListener* listener) { listener_ = listener; }

    // Every value at its default at the default rate, as a fresh instance
    // starts.
    void reset();
    // Any thread: a value outside 0..1 is given back as it came and works as
    // the nearest end of the range; one that is not finite changes nothing.
    void apply(int32_t index, float value);
    // All 50 values at once, for an owner that holds every value for a run:
    // what did not change is left alone, the LFO trigger is not read, the LFO
    // phases spread again, the reverb is tuned again only for another type,
    // and no listener hears of it.
    void takeValues(const float* values);
    void applyHostTempo(const HostTime& time);
    // Host thread: the sample-rate values and every value derived with the
    // old rate; the lines' delays are asked for again.
    void setSampleRate(float rate);

    float given(int32_t index) const { return given_[index]; }
    float stored(int32_t index) const { return stored_[index]; }
    // Counts the writes that can change what a block takes over; a repeated
    // host tempo does not count.
    uint32_t writes() const { return writes_.load(std::memory_order_acquire); }

    // The glides: their targets and where the last block left them.
    Smoothed& glide(Glide g) { return glides_[g]; }
    const Smoothed& glide(Glide g) const { return glides_[g]; }

    // Which stages are on, and the choices within them.
    bool clocked() const { return clocked_; }
    bool filterOn() const { return filterOn_; }
    bool driveOn() const { return driveOn_; }
    bool modulationOn() const { return modulationOn_; }
    bool reverbOn() const { return reverbOn_; }
    bool bypass() const { return bypass_; }
    bool reverbTakesDry() const { return reverbTakesDry_; }
    int32_t filterType() const { return filterType_; }
    int32_t filterPlace() const { return filterPlace_; }
    int32_t lfoWave() const { return lfo_.wave; }
    int32_t reverbType() const { return reverbType_; }

    // Working values.
    float tempoBpm() const { return tempoBpm_; }
    // The time a line really uses, in ms: free or from the note value.
    float delayTimeMs(int32_t line) const { return lines_[line & 1].timeMs; }
    float lfoRateHz() const { return lfo_.rateHz; }
    float lfoIncrement() const { return lfo_.increment; }
    float lfoOffset() const { return lfo_.offset; }
    float vcoManual() const { return vcoManual_; }
    float envelopeA() const { return envelopeA_; }
    float envelopeB() const { return envelopeB_; }
    float reverbAmount() const { return reverbAmount_; }
    float reverbDamping() const { return stored_[kRvbDamp]; }
    // The signs the inversion switches ask for: 1, or -1 when on.
    float feedbackSign(int32_t line) const { return 1.0f - 2.0f * stored_[kDlyLFbInv + line]; }
    float outputSign(int32_t line) const { return 1.0f - 2.0f * stored_[kDlyLDlyInv + line]; }
    // Samples from the host's song position to the next sample-and-hold
    // restart; -1 for none.
    int32_t sampleHoldCountdown(const HostTime& time) const {
        if (!time.hasPosition) return -1;
        return corvane::sampleHoldCountdown(time.positionQuarters, lfo_.numerator, tempoBpm_,
                                            static_cast<int32_t>(static_cast<float>(sampleRate_)));
    }

    // Sample-rate values.
    float sampleRate() const { return sampleRate_; }
    int32_t detectorLength() const { return detectorLength_; }
    // The glide after a delay change: its length and its pole.
    int32_t jumpLength() const { return jumpLength_; }
    float jumpCoefficient() const { return jumpCoefficient_; }
    // The pole that smooths the LFO's square and sample-and-hold waves.
    float slowCoefficient() const { return slowCoefficient_; }
    float cutoffCeiling() const { return cutoffCeiling_; }

    // Audio thread, or the host thread while no block renders: the requests
    // taken over once, in line, since the block loops call them. A delay
    // request is in samples, kNoRequest for none.
    int32_t takeDelayRequest(int32_t line) {
        Shared<int32_t>& request = lines_[line].requestedDelay;
        return request == kNoRequest ? kNoRequest : request.take(kNoRequest);
    }
    bool takeFeedbackSignChange(int32_t line) { return feedbackSignChange_[line].take(); }
    bool outputSignWaiting(int32_t line) const { return outputSignChange_[line].raised(); }
    bool takeOutputSignChange(int32_t line) { return outputSignChange_[line].take(); }
    bool takeLfoRestart() { return lfo_.restart.take(); }
    bool takeLfoSpread() { return lfo_.spread.take(); }
    // A retune answers a damping request as well.
    ReverbChange takeReverbChange() {
        if (reverbRetune_.raised()) {
            reverbRetune_.take();
            reverbDamping_.take();
            return ReverbChange::Retune;
        }
        return reverbDamping_.take() ? ReverbChange::Damping : ReverbChange::None;
    }

private:
    enum TempoBits : int32_t { kLeftBit = 1, kRightBit = 2, kLfoBit = 4, kAllBits = 7 };

    // What the path keeps for each delay line.
    struct LineSettings {
        Shared<float> timeFraction{0.0f};
        Shared<float> rangeMs{5000.0f};
        Shared<float> timeMs{1.0f};
        Shared<int32_t> mode{0};
        Shared<int32_t> numerator{0};
        Shared<int32_t> denominator{0};
        Shared<int32_t> requestedDelay{kNoRequest};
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

    // v: the value within 0..1; q: the same quantised; changed: whether the
    // stored value changed.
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
    void requestDelay(int32_t line);
    void setLfoRate();
    void setCutoffTarget();
    void setEnvelopeSpeed();
    void setRateValues(float rate);
    void notify(int32_t index, float value) {
        if (listener_) listener_->parameterApplied(index, value);
    }

    const EngineOptions options_;
    EngineListener* listener_ = nullptr;

    // What getParameter gives back, and the same within 0..1, which the
    // handlers work with.
    Shared<float> given_[kNumParams];
    Shared<float> stored_[kNumParams];
    std::atomic<uint32_t> writes_{0};
    Smoothed glides_[kGlides];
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

    // Written by setSampleRate, read by the handlers and the audio thread.
    Shared<float> sampleRate_{kDefaultSampleRate};
    Shared<int32_t> detectorLength_{4};
    int32_t jumpLength_ = 4410;
    float jumpCoefficient_ = 0.0f;
    float slowCoefficient_ = 0.0f;
    float cutoffCeiling_ = 0.0f;
};

}  // namespace corvane
