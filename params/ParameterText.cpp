#include "params/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "params/Parameters.h"
#include "params/Quantities.h"
#include "params/TextFormat.h"

namespace corvane {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr std::size_t kMaxDisplayLength = 12;

// printf into the host's buffer, cut to the longest display text.
template <typename... Args>
void print(char* text, const char* pattern, Args... args) {
    char line[32];
    std::snprintf(line, sizeof line, pattern, args...);
    const std::size_t length = std::min(std::strlen(line), kMaxDisplayLength);
    std::memcpy(text, line, length);
    text[length] = '\0';
}

// Truncation towards zero that stays defined for any float.
int32_t truncated(double x) {
    if (std::isnan(x)) return 0;
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(x, kLowest, kHighest));
}

// The balance share w = floor(101 v), limited to 0..100.
int32_t balanceShare(float v) {
    return std::clamp(truncated(std::floor(101.0 * v)), 0, 100);
}

void balance(char first, char last, float v, char* text) {
    const int32_t w = balanceShare(v);
    print(text, "%c:%d<>%d:%c", first, 100 - w, w, last);
}

// The name of a two-way choice, first name for off.
void twoWay(int32_t index, bool on, char* text) { std::strcpy(text, choiceName(index, on ? 1 : 0)); }

// The name of a step; a step the parameter does not have leaves the text.
void choice(int32_t index, int32_t step, char* text) {
    if (const char* name = choiceName(index, step)) std::strcpy(text, name);
}

// A text for the quantised values 0, 1/(n-1), ... 1, "err" for any other.
void namedStep(int32_t index, float q, char* text) {
    const int32_t count = kParameters[index].steps;
    for (int32_t i = 0; i < count; ++i) {
        if (q == static_cast<float>(i) / static_cast<float>(count - 1)) {
            std::strcpy(text, choiceName(index, i));
            return;
        }
    }
    std::strcpy(text, "err");
}

void signedPercent(float v, char* text) {
    const float m = bipolar(v);
    const int32_t n = truncated(std::floor(std::fabs(m) * 100.0f + 0.5f));
    print(text, m < 0.0f && n != 0 ? "-%d" : "%d", static_cast<int>(n));
}

void phaseOffset(float v, char* text) {
    const float offset = lfoOffsetRadians(v);
    const int32_t d = truncated(std::floor(std::fabs(offset) / kHalfPi * 90.0f + 0.5f));
    if (d == 0)
        std::strcpy(text, "L:0<>0:R");
    else
        print(text, offset < 0.0f ? "L:+%d<>%d-:R" : "L:-%d<>%d+:R", static_cast<int>(d),
                      static_cast<int>(d));
}

}  // namespace

void parameterName(int32_t index, char* text) {
    if (isParam(index)) std::strcpy(text, kParameters[index].name);
}

void parameterLabel(int32_t index, char* text) {
    if (index < 0) return;
    std::strcpy(text, isParam(index) ? kParameters[index].label : "");
}

void parameterDisplay(int32_t index, float stored, const DisplayContext& context, char* text) {
    const float v = stored;
    switch (index) {
        case kMainIn:
        case kMainOut: dB2string(levelGain(v), text); break;
        case kMainMix: balance('D', 'W', v, text); break;
        case kDlyLFb:
        case kDlyRFb: dB2string(v, text); break;
        case kDlyLFbPan:
        case kDlyRFbPan: balance('L', 'R', v, text); break;
        case kDlyLFbInv:
        case kDlyRFbInv:
        case kDlyLDlyInv:
        case kDlyRDlyInv: twoWay(index, v != 0.0f, text); break;
        case kModLfoWave: namedStep(index, v, text); break;
        case kModLfoRate: float2string(lfoRateHz(v), text); break;
        case kModLfoOffset: phaseOffset(v, text); break;
        case kModLfoInit: std::strcpy(text, "n/a"); break;
        case kModSource: balance('L', 'E', v, text); break;
        case kFltMod:
        case kVcoMod: signedPercent(v, text); break;
        case kFltType: namedStep(index, v, text); break;
        case kFltCutoff: long2string(truncated(cutoffHz(v, context.sampleRate)), text); break;
        case kFltRes: float2string(10.0f * v, text); break;
        case kVcoManual: float2string(vcoPitchRatio(v), text); break;
        case kDrvGain: dB2string(driveGain(v), text); break;
        case kModEnvSpeed: long2string(truncated(std::floor(envelopeSpeedMs(v) + 0.5f)), text); break;
        case kFltMode: choice(index, truncated(std::floor(2.0 * v + 0.5)), text); break;
        case kTempo: float2string(tempoBpm(v), text); break;
        case kDlyLMode:
        case kDlyRMode:
        case kModLfoMode: twoWay(index, v != 0.0f, text); break;
        case kDlyLNum:
        case kDlyRNum:
            print(text, "%d", static_cast<int>(kDelayNumerators[clampedStep(index, v)]));
            break;
        case kModLfoNum:
            print(text, "%d", static_cast<int>(kLfoNumerators[clampedStep(index, v)]));
            break;
        case kDlyLDen:
        case kDlyRDen:
        case kModLfoDen:
            print(text, "%d", static_cast<int>(kNoteDenominators[clampedStep(index, v)]));
            break;
        case kDlyLRange:
        case kDlyRRange:
            print(text, "%d", static_cast<int>(delayRangeMs(clampedStep(index, v)) + 0.5f));
            break;
        case kDlyLTime: print(text, "%f", static_cast<double>(context.delayTimeMs[0])); break;
        case kDlyRTime: print(text, "%f", static_cast<double>(context.delayTimeMs[1])); break;
        case kRvbMode: choice(index, truncated(v), text); break;
        case kRvbType: choice(index, truncated(std::floor(v + 0.5f)), text); break;
        case kRvbDamp:
        case kRvbAmt: float2string(100.0f * v, text); break;
        case kMainBypass:
        case kFltOn:
        case kDrvOn:
        case kModOn:
        case kVcoOn:
        case kRvbOn:
        case kDlyLink: twoWay(index, v == 1.0f, text); break;
        default: break;
    }
}

}  // namespace corvane
