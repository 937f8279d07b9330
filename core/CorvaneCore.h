// The one door to the engine for every front end: the engine and the program
// bank, started in the order a front end needs, the parameters' properties
// and display texts, the audio calls, and the channel through which a user
// interface learns what changed. A front end adds its host's protocol
// around it and touches the engine through nothing else.
//
// Two ways of driving it: parameters written one at a time with blocks
// between (setParameter, process), or every value handed over with each run
// of frames (processRun) by an owner that keeps the values itself; the
// engine options say how such an engine differs.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/EngineListener.h"
#include "params/Programs.h"

namespace corvane {

// Who reads the input peaks; each reader sees every peak since its own last
// reading.
enum class PeakReader : int32_t { Editor = 0, Host = 1 };
constexpr int32_t kNumPeakReaders = 2;

// Who takes the change flags; each reader sees every change since its own
// last take.
enum class ChangeReader : int32_t { Editor = 0, Host = 1 };
constexpr int32_t kNumChangeReaders = 2;

// How a host may step a parameter; `kind` None for the continuous ones,
// which have nothing to tell.
struct ParameterProperties {
    enum class Kind { None, FloatSteps, Integer, Switch };
    Kind kind = Kind::None;
    float step = 0.0f, smallStep = 0.0f, largeStep = 0.0f;  // FloatSteps
    int32_t minInteger = 0, maxInteger = 0, stepInteger = 0, largeStepInteger = 0;  // Integer, Switch
};

ParameterProperties parameterProperties(int32_t index);

class CorvaneCore : public ParameterStore, private EngineListener {
public:
    // The engine at its defaults with program 0 applied in index order.
    explicit CorvaneCore(const EngineOptions& options = {});
    CorvaneCore(const CorvaneCore&) = delete;
    CorvaneCore& operator=(const CorvaneCore&) = delete;

    // Once the front end has set itself up (its editor included): selects
    // program 0 and suspends the engine.
    void start();

    ProgramBank& bank() { return bank_; }
    const ProgramBank& bank() const { return bank_; }

    // Any thread; the change flag follows from the engine's notification.
    void setParameter(int32_t index, float value) override { engine_.setParameter(index, value); }
    float getParameter(int32_t index) const override { return engine_.getParameter(index); }

    // The output latency to give resume for a host that tells none.
    static constexpr int32_t kUnknownLatency = Engine::kDefaultLatency;

    // Host thread, never while a block renders. The host's sample rate and
    // output latency, and its tempo if it has one.
    void resume(float sampleRate, int32_t outputLatency, const HostTime& time = {}) {
        engine_.resume(sampleRate, outputLatency, time);
    }
    void suspend() { engine_.suspend(); }
    // False while the buffers of the last resume could not be had: blocks
    // then pass their input through until a resume succeeds.
    bool buffersReady() const { return engine_.buffersReady(); }

    // Audio thread: one block of separate channels, with the host's time.
    void processReplacing(const float* const* inputs, float* const* outputs, int32_t frames,
                          const HostTime& time = {}) {
        engine_.processReplacing(inputs, outputs, frames, time);
    }
    void process(const float* const* inputs, float* const* outputs, int32_t frames, const HostTime& time = {}) {
        engine_.process(inputs, outputs, frames, time);
    }
    // Audio thread: one run of `frames` interleaved (left, right) pairs in
    // place, with all 50 normalised values taken from values[0..49] at its
    // start. peaks[0..1] are raised to the largest magnitude of each
    // channel's signal after `Main In` in the run. inputSilent: the input is
    // not read and counts as zeros.
    void processRun(const float* values, float* interleavedStereo, int32_t frames, bool inputSilent,
                    float peaks[2]) {
        engine_.takeValues(values);
        engine_.processInterleaved(interleavedStereo, frames, inputSilent, peaks);
    }

    // Any thread: what the displays show.
    float sampleRate() const { return engine_.sampleRate(); }
    // The time a line really uses, in ms.
    float delayTimeMs(int32_t line) const { return engine_.delayTimeMs(line); }

    // The user-interface thread.
    void setProgram(int32_t number) { bank_.select(number, *this); }
    bool linked() const { return getParameter(kDlyLink) == 1.0f; }
    // The text for the value a parameter has now, at the engine's sample
    // rate and delay times; indices outside 0..49 leave it untouched.
    void getParameterDisplay(int32_t index, char* text) const;

    // Interface channel, read on the interface's thread.
    // Bit i: parameter i was applied since this reader's last call, from any
    // source, the engine's own writes included; clears the reader's bits.
    uint64_t takeChangedParameters(ChangeReader reader);
    // True when that target's out-of-range state changed, or a value was
    // clamped again, since the last call; `on` is its state now.
    bool takeOutOfRange(TempoTarget target, bool& on);
    // The peak magnitude of each input channel since this reader's last
    // call; the other readers keep theirs.
    void takeInputPeaks(PeakReader reader, float& left, float& right);

private:
    void parameterApplied(int32_t index, float value) override;
    void flagOutOfRange(TempoTarget target, bool on) override;

    Engine engine_;
    ProgramBank bank_;
    // Each reader's change bits of parameters 0..31 and 32..49: single
    // words, set by whichever thread applies a parameter.
    std::atomic<uint32_t> changed_[kNumChangeReaders][2] = {};
    std::atomic<bool> outOfRange_[3] = {{false}, {false}, {false}};
    std::atomic<bool> outOfRangeChanged_[3] = {{false}, {false}, {false}};
    // What each reader has not yet taken, left then right.
    std::atomic<float> pendingPeaks_[kNumPeakReaders][2] = {};
};

}  // namespace corvane
