// The 50 parameters of the effect: indices, names, kinds, quantisation,
// labels and defaults. Every part of the effect reads this one table.
#pragma once

#include <array>
#include <cstdint>

namespace corvane {

enum Param : int32_t {
    kMainIn, kMainOut, kMainMix, kDlyLFb, kDlyRFb, kDlyLFbPan, kDlyRFbPan,
    kDlyLFbInv, kDlyRFbInv, kModLfoWave, kModLfoRate, kModLfoOffset,
    kModLfoInit, kModSource, kFltMod, kFltType, kFltCutoff, kFltRes,
    kVcoManual, kVcoMod, kDlyLDlyInv, kDlyRDlyInv, kDrvGain, kModEnvSpeed,
    kFltMode, kTempo, kDlyLMode, kDlyRMode, kDlyLNum, kDlyRNum, kDlyLDen,
    kDlyRDen, kDlyLRange, kDlyRRange, kModLfoMode, kModLfoNum, kModLfoDen,
    kDlyLTime, kDlyRTime, kRvbMode, kRvbType, kRvbDamp, kRvbAmt,
    kMainBypass, kFltOn, kDrvOn, kModOn, kVcoOn, kRvbOn, kDlyLink,
    kNumParams
};

enum class ParamKind : uint8_t { Continuous, Stepped, Switch, Trigger };

// What getParameter gives back for a parameter.
enum class Stored : uint8_t { Given, Quantised, AlwaysZero };

struct ParameterInfo {
    const char* name;   // at most 13 characters
    ParamKind kind;
    int32_t steps;      // number of distinct values; 0 for continuous and trigger
    int32_t divisor;    // q = floor(divisor * v + 0.5) / divisor; 0 = not quantised
    float maxQuantised; // upper limit of q
    Stored stored;
    const char* label;  // unit shown next to the value, at most 3 characters
    float defaultValue;
    int32_t controller = -1;             // the MIDI controller that drives it
    int32_t partner = -1;                // the other line's parameter of a left/right pair
    bool automatable = true;             // whether a host may record and play it back
    const char* const* choices = nullptr; // the names of its steps, in step order

    constexpr ParameterInfo drivenBy(int32_t cc) const {
        ParameterInfo p = *this;
        p.controller = cc;
        return p;
    }
    constexpr ParameterInfo pairedWith(int32_t index) const {
        ParameterInfo p = *this;
        p.partner = index;
        return p;
    }
    constexpr ParameterInfo named(const char* const* names) const {
        ParameterInfo p = *this;
        p.choices = names;
        return p;
    }
    constexpr ParameterInfo notAutomatable() const {
        ParameterInfo p = *this;
        p.automatable = false;
        return p;
    }
};

// Largest quantised value of a note-denominator parameter: 12/13.
constexpr float kMaxDenominatorValue = 0.9230769276618958f;

constexpr std::array<int32_t, 5> kDelayNumerators{1, 3, 5, 7, 9};
constexpr std::array<int32_t, 5> kLfoNumerators{1, 2, 3, 4, 8};
constexpr std::array<int32_t, 13> kNoteDenominators{1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96};
constexpr std::array<float, 3> kDelayRangesMs{100.0f, 1000.0f, 5000.0f};

constexpr float kMinTempoBpm = 50.0f;
constexpr float kMaxTempoBpm = 250.0f;
constexpr float kMaxDelayMs = 5000.0f;

extern const std::array<ParameterInfo, kNumParams> kParameters;

inline bool isParam(int32_t index) { return index >= 0 && index < kNumParams; }

// floor(n * v + 0.5) / n in double precision, the rounding every stepped
// parameter uses.
float quantiseSteps(float v, int32_t n);

// The value a parameter keeps after v is written to it (what getParameter
// returns). Unknown indices give v unchanged.
float storedValue(int32_t index, float v);

// The value the engine works with and reports for a write of v: the quantised
// value for every parameter with a quantisation rule, v for the others.
float appliedValue(int32_t index, float v);

// Step number 0..steps-1 of a stepped or switch parameter's stored value.
int32_t stepIndex(int32_t index, float stored);

// The same limited to the parameter's steps, so that a value written outside
// 0..1 never reads past a value table.
int32_t clampedStep(int32_t index, float stored);

// The name of step `step` of a parameter with named steps, nullptr for a
// step it does not have.
const char* choiceName(int32_t index, int32_t step);

// Index of a parameter by its exact name, -1 if there is none.
int32_t findParam(const char* name);

// A stepped parameter with at most this many steps chooses from a short
// list (waves, filter types, note values, ranges): MIDI control and
// automation that counts steps set it by step number. The finer ones (delay time, envelope speed) are set as
// continuous values.
constexpr int32_t kMostListSteps = 13;
inline bool isStepList(const ParameterInfo& p) { return p.kind == ParamKind::Stepped && p.steps <= kMostListSteps; }

}  // namespace corvane
