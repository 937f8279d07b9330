// What the editor needs of its effect. The effect never calls the editor:
// changes made anywhere (host, automation, MIDI, programs, the engine's own
// tempo writes, the audio thread) are flagged, and the editor takes the
// flags at idle, on its own thread.
#pragma once

#include <cstdint>

#include "EngineListener.h"

namespace corvane {

// The LED readout of one parameter, in the unit's notation.
struct DisplayReadout {
    int32_t value = 0;            // the number in whole digits, negative for negative quantities
    int32_t decimalPosition = 0;  // point lit after digit 1, 2 or 3; 0 none
    bool isSigned = false;        // the first digit shows the sign
    int32_t colonPosition = 0;    // colon lit between digits 1-2, 2-3 or 3-4; 0 none
    int32_t numerator = 0;        // note ratios only
    int32_t denominator = 0;
};

class EditorChannel {
public:
    virtual float getParameter(int32_t index) const = 0;
    // Sets the parameter and reports it to the host as automation.
    virtual void setParameterAutomated(int32_t index, float value) = 0;
    // Sets the parameter without telling the host.
    virtual void setParameterQuietly(int32_t index, float value) = 0;
    // The host's edit gesture around a drag of parameter index.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    virtual DisplayReadout getDisplayReadout(int32_t index) const = 0;

    // Editor's thread only.
    // Bit i: parameter i was applied since the last call.
    virtual uint64_t takeChangedParameters() = 0;
    // True when that target's out-of-range state changed, or a value was
    // clamped again, since the last call; on is the state now.
    virtual bool takeOutOfRange(TempoTarget target, bool& on) = 0;
    // Peak magnitude of each input since the last call.
    virtual void takeInputPeaks(float& left, float& right) = 0;

protected:
    ~EditorChannel() = default;
};

}  // namespace corvane
