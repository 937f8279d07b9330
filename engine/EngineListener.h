// How the engine tells its owner what it did, without knowing who listens.
#pragma once

#include <cstdint>

namespace corvane {

// The three tempo-derived values that can fall outside their range.
enum class TempoTarget : int32_t { Lfo, LeftLine, RightLine };

class EngineListener {
public:
    // A parameter handler ran with this value: the quantised value for
    // stepped parameters and switches, the written value for the others.
    // Also called for the writes the engine makes itself (tempo sync, range).
    // Called on the thread that changed the parameter, which is the audio
    // thread when a host tempo arrives with a block.
    virtual void parameterApplied(int32_t index, float value) = 0;

    // A tempo-derived delay time or LFO rate was clamped (on) or fitted (off).
    virtual void flagOutOfRange(TempoTarget target, bool on) = 0;

protected:
    ~EngineListener() = default;
};

}  // namespace corvane
