// The note values of the property page's form, worked out on the panel
// from the values it reads, with the tempo taken in its steps of 0.1 BPM.
// The page writes them while a section is in note mode and blinks their
// ratio while they lie past what the unit can produce.
#pragma once

#include <cstdint>

#include "panel/PanelPort.h"

namespace corvane {

constexpr float kLongestNoteDelayMs = 5000.0f;
// `Mod LfoRate` of 0.01 Hz, the slowest note value the LFO is given.
constexpr float kSlowestLfoNoteValue = 0.0035888f;

// The range step and the `Time` value in it of a delay's note value.
struct NotePosition {
    int32_t rangeStep;
    float time;
};

// A note ratio from the value tables.
struct NoteRatio {
    int32_t numerator, denominator;
};

// line: 0 the left delay, 1 the right one.
float pageTempoBpm(const PanelPort& port);
// Not clamped.
float noteDelayMs(const PanelPort& port, int32_t line);
// Clamped to the longest delay; the time in thousandths.
NotePosition noteDelayPosition(const PanelPort& port, int32_t line);
bool noteDelayOverRange(const PanelPort& port, int32_t line);
NoteRatio delayNoteRatio(const PanelPort& port, int32_t line);

// The `Mod LfoRate` value of the LFO's note value, not clamped.
float noteLfoValue(const PanelPort& port);
bool noteLfoOverRange(const PanelPort& port);
NoteRatio lfoNoteRatio(const PanelPort& port);

}  // namespace corvane
