// The readout in the property page's form: each notation computed from a
// published value alone, as the page reads nothing but the filter's values.
#pragma once

#include <cstdint>

#include "panel/LedReadout.h"
#include "panel/PanelPort.h"

namespace corvane {

// g a gain factor: 0.00 for unity with no sign, -100 at or below 10^-5.
LedReadout decibelsReadout(double g);
// A balance such as 70:30 for 0.3.
LedReadout pairReadout(double v);
// A centred control in signed percent.
LedReadout percentReadout(double v);
// The LFO phase shift in signed degrees.
LedReadout degreesReadout(double v);
// 0 to 100.
LedReadout wholeReadout(double v);
LedReadout lfoRateReadout(float v);
LedReadout cutoffReadout(float v);
LedReadout resonanceReadout(double v);
LedReadout vcoManualReadout(float v);
LedReadout envSpeedReadout(double v);
// The tempo of a `Tempo` value taken in its steps of 0.1 BPM.
LedReadout tempoReadout(float v);
// The delay in ms of a `Time` value in a range step.
LedReadout delayTimeReadout(double t, int32_t rangeStep);

// The `Tempo` value in its steps of 0.0005 (0.1 BPM).
float tempoSteps(double v);

// The readout of a parameter index in the page's notation, from the port's
// values alone; a note ratio for the ratio indices, empty where there is
// nothing to show.
LedReadout pageReadout(int32_t index, const PanelPort& port);

}  // namespace corvane
