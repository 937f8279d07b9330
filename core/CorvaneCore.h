// What every front end of Corvane shares: the engine and the program bank,
// started in the order the effect needs, the parameters' properties and
// display texts, and the channel through which a user interface learns what
// changed. A front end (the VST effect, CorvaneDX) adds only its host's
// protocol around it.
#pragma once

#include <atomic>
#include <cstdint>

#include "DelayEngine.h"
#include "EngineListener.h"
#include "Programs.h"

namespace corvane {

// Who reads the input peaks; each reader sees every peak since its own last
// reading.
enum class PeakReader : int32_t { Editor = 0, Host = 1, Page = 2 };
constexpr int32_t kNumPeakReaders = 3;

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
    CorvaneCore();
    CorvaneCore(const CorvaneCore&) = delete;
    CorvaneCore& operator=(const CorvaneCore&) = delete;

    // Once the front end has set itself up (its editor included): selects
    // program 0 and suspends the engine.
    void start();

    DelayEngine& engine() { return engine_; }
    const DelayEngine& engine() const { return engine_; }
    ProgramBank& bank() { return bank_; }
    const ProgramBank& bank() const { return bank_; }

    // Any thread; the change flag follows from the engine's notification.
    void setParameter(int32_t index, float value) override { engine_.setParameter(index, value); }
    float getParameter(int32_t index) const override { return engine_.getParameter(index); }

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

    DelayEngine engine_;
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
