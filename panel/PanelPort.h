// What the panel needs of the effect behind it, in the core's normalised
// values: each front end gives the panel one port. The effect never calls
// the panel: changes made anywhere (host, automation, MIDI, programs, the
// engine's own tempo writes, the audio thread) are flagged, and the panel
// takes the flags at idle, on its own thread.
#pragma once

#include <cstdint>

#include "engine/EngineListener.h"

namespace corvane {

class PanelPort {
public:
    virtual float getParameter(int32_t index) const = 0;
    // Sets the parameter and reports it to the host as automation.
    virtual void setParameterAutomated(int32_t index, float value) = 0;
    // Sets the parameter without telling the host.
    virtual void setParameterQuietly(int32_t index, float value) = 0;
    // The host's edit gesture around a drag of parameter index.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;

    // The engine's figures the readout shows: its sample rate, which limits
    // the cutoff, and each line's delay time now.
    virtual float sampleRate() const = 0;
    virtual float delayTimeMs(int32_t line) const = 0;

    // The panel's thread only.
    // Bit i: parameter i was applied since the last call.
    virtual uint64_t takeChangedParameters() = 0;
    // True when that target's out-of-range state changed, or a value was
    // clamped again, since the last call; on is the state now.
    virtual bool takeOutOfRange(TempoTarget target, bool& on) = 0;
    // Peak magnitude of each input since the last call.
    virtual void takeInputPeaks(float& left, float& right) = 0;

protected:
    ~PanelPort() = default;
};

}  // namespace corvane
