#include "lv2/Ports.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "params/Maths.h"
#include "params/Quantities.h"

namespace corvane::lv2 {

namespace {

// Levels and feedback below this read as silence: the port's lowest value
// stands for 0.
constexpr double kSilenceDb = -100.0;
constexpr double kLog2Of10 = 3.321928094887362;
constexpr float kMinCutoffHz = 50.0f;  // the formula's value at 0
constexpr float kMinPitchRatio = 0.5f, kMaxPitchRatio = 2.0f;

// How a parameter's value and its port's quantity relate.
enum class Rule {
    Level,        // dB of the level gain
    Feedback,     // dB of the value itself
    Percent,      // 100 v
    Bipolar,      // -100 .. 100 %
    LfoRate,      // Hz
    Offset,       // degrees between the channels
    Cutoff,       // Hz
    PitchRatio,   // the clock ratio
    Drive,        // dB of the drive gain
    EnvelopeMs,   // whole ms
    Tempo,        // BPM
    Step,         // step number of a named choice
    ValueTable,   // the value of a step: a numerator, denominator or range
    Toggle,
    Enabled,      // inverted bypass
    Trigger,
    TimeShare,    // % of the line's range
};

Rule ruleOf(int32_t index) {
    switch (index) {
        case kMainIn:
        case kMainOut: return Rule::Level;
        case kDlyLFb:
        case kDlyRFb: return Rule::Feedback;
        case kMainMix:
        case kDlyLFbPan:
        case kDlyRFbPan:
        case kModSource:
        case kFltRes:
        case kRvbDamp:
        case kRvbAmt: return Rule::Percent;
        case kFltMod:
        case kVcoMod: return Rule::Bipolar;
        case kModLfoRate: return Rule::LfoRate;
        case kModLfoOffset: return Rule::Offset;
        case kFltCutoff: return Rule::Cutoff;
        case kVcoManual: return Rule::PitchRatio;
        case kDrvGain: return Rule::Drive;
        case kModEnvSpeed: return Rule::EnvelopeMs;
        case kTempo: return Rule::Tempo;
        case kDlyLNum:
        case kDlyRNum:
        case kModLfoNum:
        case kDlyLDen:
        case kDlyRDen:
        case kModLfoDen:
        case kDlyLRange:
        case kDlyRRange: return Rule::ValueTable;
        case kMainBypass: return Rule::Enabled;
        case kModLfoInit: return Rule::Trigger;
        case kDlyLTime:
        case kDlyRTime: return Rule::TimeShare;
        default: break;
    }
    const ParameterInfo& info = kParameters[index];
    if (info.kind == ParamKind::Switch && info.choices && choiceName(index, 1) == std::string("on"))
        return Rule::Toggle;
    return Rule::Step;
}

// The values a table parameter's steps stand for.
struct StepTable {
    const int32_t* values = nullptr;
    int32_t size = 0;
};

StepTable stepTable(int32_t index) {
    static constexpr int32_t kRanges[] = {static_cast<int32_t>(kDelayRangesMs[0]),
                                          static_cast<int32_t>(kDelayRangesMs[1]),
                                          static_cast<int32_t>(kDelayRangesMs[2])};
    switch (index) {
        case kDlyLNum:
        case kDlyRNum: return {kDelayNumerators.data(), static_cast<int32_t>(kDelayNumerators.size())};
        case kModLfoNum: return {kLfoNumerators.data(), static_cast<int32_t>(kLfoNumerators.size())};
        case kDlyLDen:
        case kDlyRDen:
        case kModLfoDen: return {kNoteDenominators.data(), static_cast<int32_t>(kNoteDenominators.size())};
        case kDlyLRange:
        case kDlyRRange: return {kRanges, 3};
        default: return {};
    }
}

// The value of step n of a stepped parameter or switch.
float stepValue(int32_t index, int32_t n) {
    const int32_t divisor = kParameters[index].divisor;
    return divisor > 0 ? static_cast<float>(n) / static_cast<float>(divisor) : static_cast<float>(n);
}

int32_t nearestStep(int32_t index, double p) {
    const int32_t last = kParameters[index].steps - 1;
    return static_cast<int32_t>(std::clamp(std::floor(p + 0.5), 0.0, static_cast<double>(last)));
}

double decibels(double gain) { return gain > 0.0 ? std::max(20.0 * math::log10(gain), kSilenceDb) : kSilenceDb; }
double gainOfDecibels(double db) { return math::exp2(db * kLog2Of10 / 20.0); }

// The quantity a parameter value means on its port.
double quantity(int32_t index, float v) {
    switch (ruleOf(index)) {
        case Rule::Level: return decibels(levelGain(v));
        case Rule::Feedback: return decibels(v);
        case Rule::Percent: return 100.0 * static_cast<double>(v);
        case Rule::Bipolar: return 100.0 * static_cast<double>(bipolar(v));
        case Rule::LfoRate: return lfoRateHz(v);
        case Rule::Offset: return (static_cast<double>(v) - 0.5) * 180.0;
        case Rule::Cutoff: return cutoffHz(v, 2.0f * kMaxCutoffHz);
        case Rule::PitchRatio: return vcoPitchRatio(v);
        case Rule::Drive: return decibels(driveGain(v));
        case Rule::EnvelopeMs: return std::floor(envelopeSpeedMs(storedValue(index, v)) + 0.5f);
        case Rule::Tempo: return tempoBpm(v);
        case Rule::Step: return clampedStep(index, v);
        case Rule::ValueTable: return stepTable(index).values[clampedStep(index, v)];
        case Rule::Toggle: return storedValue(index, v);
        case Rule::Enabled: return 1.0f - storedValue(index, v);
        case Rule::Trigger: return 0.0;
        case Rule::TimeShare: return 100.0 * static_cast<double>(storedValue(index, v));
    }
    return v;
}

// The parameter value a finite port quantity stands for, before the limit
// to 0..1.
double valueOfQuantity(int32_t index, double x) {
    switch (ruleOf(index)) {
        case Rule::Level: return x <= kSilenceDb ? 0.0 : std::sqrt(gainOfDecibels(x) / 4.0);
        case Rule::Feedback: return x <= kSilenceDb ? 0.0 : gainOfDecibels(x);
        case Rule::Percent:
        case Rule::TimeShare: return x / 100.0;
        case Rule::Bipolar: return x / 200.0 + 0.5;
        // Every rate up to the lowest one the LFO runs at sounds the same.
        case Rule::LfoRate: return x <= kMinLfoRateHz ? 0.0 : math::log2(std::fmin(x, kMaxLfoRateHz) + 1.0) / 4.0;
        case Rule::Offset: return x / 180.0 + 0.5;
        // Cutoffs from 16 kHz up sound the same.
        case Rule::Cutoff:
            return x <= kMinCutoffHz ? 0.0 : x >= kMaxCutoffHz ? 1.0 : math::log2((x + 14.0) / 64.0) / 8.0;
        case Rule::PitchRatio:
            return x <= kMinPitchRatio ? 0.0 : x >= kMaxPitchRatio ? 1.0 : math::log2(x) / 2.0 + 0.5;
        case Rule::Drive: return x * kLog2Of10 / 80.0;
        case Rule::EnvelopeMs: return (std::floor(x + 0.5) - 100.0) / 900.0;
        case Rule::Tempo: return (x - kMinTempoBpm) / (kMaxTempoBpm - kMinTempoBpm);
        case Rule::Step: return stepValue(index, nearestStep(index, x));
        case Rule::ValueTable: {
            const StepTable table = stepTable(index);
            int32_t nearest = 0;
            for (int32_t n = 1; n < table.size; ++n)
                if (std::fabs(x - table.values[n]) < std::fabs(x - table.values[nearest])) nearest = n;
            return stepValue(index, nearest);
        }
        case Rule::Toggle:
        case Rule::Trigger: return x > 0.0 ? 1.0 : 0.0;
        case Rule::Enabled: return x > 0.0 ? 0.0 : 1.0;
    }
    return x;
}

bool isContinuous(Rule rule) {
    switch (rule) {
        case Rule::EnvelopeMs:
        case Rule::Step:
        case Rule::ValueTable:
        case Rule::Toggle:
        case Rule::Trigger:
        case Rule::Enabled: return false;
        default: return true;
    }
}

// The value with the fewest significant decimal digits in [low, high], both
// within 0..1: the plain number a user or a program wrote, where the
// interval holds one.
float simplestIn(double low, double high) {
    if (low <= 0.0) return 0.0f;
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    int32_t leading = 0;  // 10^-leading <= high < 10^(1 - leading)
    while (leading < 12 && high * kPowersOfTen[leading] < 1.0) ++leading;
    for (int32_t digits = 1; leading + digits - 1 <= 12; ++digits) {
        const double scale = kPowersOfTen[leading + digits - 1];
        const double candidate = std::ceil(low * scale) / scale;
        if (candidate <= high) return static_cast<float>(candidate);
    }
    return static_cast<float>(0.5 * (low + high));
}

Unit unitOf(int32_t index) {
    switch (ruleOf(index)) {
        case Rule::Level:
        case Rule::Feedback:
        case Rule::Drive: return Unit::Decibel;
        case Rule::Percent:
        case Rule::Bipolar:
        case Rule::TimeShare: return Unit::Percent;
        case Rule::LfoRate:
        case Rule::Cutoff: return Unit::Hertz;
        case Rule::Offset: return Unit::Degree;
        case Rule::PitchRatio: return Unit::Ratio;
        case Rule::EnvelopeMs: return Unit::Milliseconds;
        case Rule::Tempo: return Unit::Bpm;
        case Rule::ValueTable: return index == kDlyLRange || index == kDlyRRange ? Unit::Milliseconds : Unit::None;
        default: return Unit::None;
    }
}

Shape shapeOf(int32_t index) {
    switch (ruleOf(index)) {
        case Rule::Toggle: return Shape::Toggle;
        case Rule::Trigger: return Shape::Trigger;
        case Rule::Enabled: return Shape::Enabled;
        case Rule::Step:
        case Rule::ValueTable: return Shape::Choice;
        case Rule::EnvelopeMs: return Shape::Integer;
        default: return Shape::Continuous;
    }
}

// "Mod LfoWave" -> "mod_lfowave".
std::string symbolOf(const char* name) {
    std::string symbol;
    for (const char* c = name; *c; ++c)
        symbol += *c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return symbol;
}

}  // namespace

ControlPort controlPort(int32_t index) {
    ControlPort port;
    if (!isParam(index)) return port;
    const ParameterInfo& info = kParameters[index];
    const Rule rule = ruleOf(index);
    port.shape = shapeOf(index);
    port.unit = unitOf(index);
    port.symbol = rule == Rule::Enabled ? "enabled" : symbolOf(info.name);
    port.name = rule == Rule::Enabled ? "Enabled" : info.name;
    const float ends[2] = {portValue(index, 0.0f), portValue(index, 1.0f)};
    port.minimum = std::min(ends[0], ends[1]);
    port.maximum = std::max(ends[0], ends[1]);
    port.logarithmic = rule == Rule::LfoRate || rule == Rule::Cutoff || rule == Rule::PitchRatio;
    port.automatable = info.automatable;
    if (rule == Rule::TimeShare) port.steps = info.steps;
    if (port.shape == Shape::Choice) {
        const StepTable table = stepTable(index);
        for (int32_t n = 0; n < info.steps; ++n) {
            const float value = portValue(index, stepValue(index, n));
            const char* name = choiceName(index, n);
            std::string label = name ? name : std::to_string(table.values[n]);
            if (port.unit == Unit::Milliseconds) label += " ms";
            port.points.push_back({value, label});
        }
    }
    return port;
}

// A continuous port's float stands for every quantity that rounds to it,
// and so for an interval of values: the simplest of them is taken, which is
// the value itself for the plain decimals that programs hold, even where
// the port's float is coarser than the value's.
float parameterValue(int32_t index, float p) {
    if (!isParam(index) || !std::isfinite(p)) return NAN;
    const auto limited = [](double v) { return std::clamp(v, 0.0, 1.0); };
    if (!isContinuous(ruleOf(index))) return static_cast<float>(limited(valueOfQuantity(index, p)));
    const double below = 0.5 * (static_cast<double>(p) + std::nextafter(p, -INFINITY));
    const double above = 0.5 * (static_cast<double>(p) + std::nextafter(p, INFINITY));
    const double ends[2] = {limited(valueOfQuantity(index, below)), limited(valueOfQuantity(index, above))};
    return simplestIn(std::min(ends[0], ends[1]), std::max(ends[0], ends[1]));
}

bool keptAlike(int32_t index, float a, float b) {
    return storedValue(index, a) == storedValue(index, b) && appliedValue(index, a) == appliedValue(index, b);
}

float portValue(int32_t index, float value) {
    if (!isParam(index)) return 0.0f;
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : kParameters[index].defaultValue;
    const float nearest = static_cast<float>(quantity(index, value));
    // The quantity rounded to a float may land on a neighbour of the value;
    // one of the floats around it gives the value back.
    constexpr int32_t kSearchUlps = 64;
    float below = nearest, above = nearest;
    for (int32_t k = 0; k <= kSearchUlps; ++k) {
        if (keptAlike(index, parameterValue(index, above), value)) return above;
        if (keptAlike(index, parameterValue(index, below), value)) return below;
        above = std::nextafter(above, INFINITY);
        below = std::nextafter(below, -INFINITY);
    }
    // Values the port cannot tell apart: the one the port holds for them.
    return static_cast<float>(quantity(index, parameterValue(index, nearest)));
}

}  // namespace corvane::lv2
