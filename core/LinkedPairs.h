// The left/right pairs of the delay lines, which every controller that
// changes parameters in pairs (MIDI control, each front panel) moves
// together while `Dly Link` is on.
#pragma once

#include <cstdint>

namespace corvane {

// The other line's parameter of a left/right delay pair, -1 for the others.
int32_t linkPartner(int32_t index);

// The value the partner takes when the pair is linked: pan positions mirror.
float partnerValue(int32_t index, float value);

}  // namespace corvane
