// Which parameter each MIDI controller drives, and how its value maps.
#pragma once

#include <cstdint>

namespace corvane {

// The parameter a controller number drives, -1 for controllers not mapped.
int32_t parameterOfController(int32_t controller);

// The normalised value a controller value n (0..127) gives parameter index:
// continuous parameters n/127, switches 0 or 1, the trigger 1, parameters of
// up to 13 steps take n as their step number, limited to the last step.
float controllerValue(int32_t index, int32_t n);

}  // namespace corvane
