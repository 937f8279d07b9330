// Which parameter each MIDI controller drives, how its value maps, and the
// writes one control change makes.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint8_t kControlChangeStatus = 0xB0;
// Data bytes have the top bit clear.
constexpr int32_t kMidiDataLimit = 0x80;

// The parameter a controller number drives, -1 for controllers not mapped.
int32_t parameterOfController(int32_t controller);

// The normalised value a controller value n (0..127) gives parameter index:
// continuous parameters n/127, switches 0 or 1, the trigger 1, parameters of
// up to 13 steps take n as their step number, limited to the last step.
float controllerValue(int32_t index, int32_t n);

// The parameters one control change sets, in order: the controller's own,
// then its line partner's while the lines are linked. None for controllers
// not mapped.
struct ControllerWrites {
    int32_t count = 0;
    int32_t index[2] = {-1, -1};
    float value[2] = {0.0f, 0.0f};
};
ControllerWrites controllerWrites(int32_t controller, int32_t n, bool linked);

}  // namespace corvane
