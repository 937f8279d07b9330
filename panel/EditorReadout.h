// The readout record of a parameter in the editor's form: the quantity the
// engine works with now, scaled to the readout's four digits.
#pragma once

#include <cstdint>

#include "panel/LedReadout.h"
#include "panel/PanelPort.h"

namespace corvane {

// Indices no readout shows give an empty record.
DisplayReadout displayReadout(int32_t index, const PanelPort& port);
// The record on the readout: a note ratio for the ratio indices, else the number.
LedReadout editorReadout(int32_t index, const PanelPort& port);

}  // namespace corvane
