#include "panel/PageNotes.h"

#include <cmath>

#include "params/Parameters.h"
#include "params/Quantities.h"

namespace corvane {
namespace {

// The value table's entry at a parameter's step; a step past the table (a
// denominator's step 13) reads as its last entry.
template <size_t n>
int32_t entry(const std::array<int32_t, n>& table, const PanelPort& port, int32_t index) {
    return table[static_cast<size_t>(clampedStep(index, port.getParameter(index)))];
}

float thousandths(float t) { return static_cast<float>(std::floor(1000.0 * t + 0.5) * 0.001); }

}  // namespace

float pageTempoBpm(const PanelPort& port) {
    return tempoBpm(std::floor(2000.0f * port.getParameter(kTempo) + 0.5f) * 0.0005f);
}

NoteRatio delayNoteRatio(const PanelPort& port, int32_t line) {
    return {entry(kDelayNumerators, port, line == 0 ? kDlyLNum : kDlyRNum),
            entry(kNoteDenominators, port, line == 0 ? kDlyLDen : kDlyRDen)};
}

NoteRatio lfoNoteRatio(const PanelPort& port) {
    return {entry(kLfoNumerators, port, kModLfoNum), entry(kNoteDenominators, port, kModLfoDen)};
}

float noteDelayMs(const PanelPort& port, int32_t line) {
    const NoteRatio r = delayNoteRatio(port, line);
    return noteLengthMs(r.numerator, r.denominator, pageTempoBpm(port));
}

NotePosition noteDelayPosition(const PanelPort& port, int32_t line) {
    const float ms = noteDelayMs(port, line);
    NotePosition at{2, 1.0f};
    if (ms <= 100.0f) at = {0, ms * 0.01f};
    else if (ms <= 1000.0f) at = {1, ms * 0.001f};
    else if (ms <= kLongestNoteDelayMs) at = {2, ms * 0.0002f};
    at.time = thousandths(at.time);
    return at;
}

bool noteDelayOverRange(const PanelPort& port, int32_t line) { return noteDelayMs(port, line) > kLongestNoteDelayMs; }

float noteLfoValue(const PanelPort& port) {
    const NoteRatio r = lfoNoteRatio(port);
    return lfoRateValue(noteRateHz(r.numerator, r.denominator, pageTempoBpm(port)));
}

bool noteLfoOverRange(const PanelPort& port) {
    const float v = noteLfoValue(port);
    return v > 1.0f || v < kSlowestLfoNoteValue;
}

}  // namespace corvane
