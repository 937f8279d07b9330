#include "panel/EditorReadout.h"

#include <cmath>

#include "params/Maths.h"
#include "params/Parameters.h"
#include "params/Quantities.h"

namespace corvane {

namespace {

// Gain in signed dB for the readout: -100 below 10^-4.9.
float readoutDecibels(float gain) { return gain < 1.2589254e-5f ? -100.0f : 20.0f * math::log10(gain); }

// A quantity in four digits, with the point where the magnitude leaves it.
DisplayReadout displayNumber(float q, bool isSigned) {
    DisplayReadout r;
    r.isSigned = isSigned;
    const float a = std::fabs(q);
    float scaled;
    if (a < 10.0f) {
        scaled = a * 1000.0f;
        r.decimalPosition = 1;
    } else if (a < 100.0f) {
        scaled = a * 100.0f;
        r.decimalPosition = 2;
    } else if (a < 1000.0f) {
        scaled = a * 10.0f;
        r.decimalPosition = 3;
    } else {
        scaled = a;
    }
    r.value = static_cast<int32_t>(std::fmin(scaled + 0.5f, 9999.0f));
    if (q < 0.0f) r.value = -r.value;
    return r;
}

// A pair such as dry:wet, 100 - x before the colon and x after it.
DisplayReadout displayPair(float q) {
    DisplayReadout r;
    int32_t x = static_cast<int32_t>(std::floor(static_cast<double>(q) * 101.0));
    if (x > 100) x = 100;
    if (x == 100) {
        r.colonPosition = 1;
        r.value = 100;
    } else if (x <= 0) {
        r.colonPosition = 3;
        r.value = 1000;
    } else {
        r.colonPosition = 2;
        r.value = x + 100 * (100 - x);
    }
    return r;
}

}  // namespace

DisplayReadout displayReadout(int32_t index, const PanelPort& port) {
    if (!isParam(index)) return {};
    const float v = port.getParameter(index);
    auto step = [&port](int32_t i) { return clampedStep(i, port.getParameter(i)); };
    auto ratio = [&](int32_t numerator, const auto& numerators, int32_t denominator) {
        DisplayReadout r;
        r.numerator = numerators[static_cast<size_t>(step(numerator))];
        r.denominator = kNoteDenominators[static_cast<size_t>(step(denominator))];
        return r;
    };
    switch (index) {
        case kMainIn:
        case kMainOut: return displayNumber(readoutDecibels(levelGain(v)), true);
        case kDlyLFb:
        case kDlyRFb: return displayNumber(readoutDecibels(v), true);
        case kDrvGain: return displayNumber(readoutDecibels(driveGain(v)), true);
        case kMainMix:
        case kModSource:
        case kDlyLFbPan:
        case kDlyRFbPan: return displayPair(v);
        case kModLfoOffset: return displayNumber(lfoOffsetRadians(v) * 90.0f / 1.5707964f, true);
        case kFltMod:
        case kVcoMod: return displayNumber(bipolar(v) * 100.0f, true);
        case kModLfoRate: return displayNumber(lfoRateHz(v), false);
        case kFltCutoff: return displayNumber(cutoffHz(v, port.sampleRate()) * 0.001f, false);
        case kFltRes: return displayNumber(100.0f * v, false);
        case kVcoManual: return displayNumber(vcoPitchRatio(v), false);
        case kModEnvSpeed: return displayNumber(std::floor(envelopeSpeedMs(v) + 0.5f), false);
        case kTempo: return displayNumber(tempoBpm(v), false);
        case kDlyLTime: return displayNumber(port.delayTimeMs(0), false);
        case kDlyRTime: return displayNumber(port.delayTimeMs(1), false);
        case kRvbDamp:
        case kRvbAmt: return displayNumber(100.0f * v, false);
        case kDlyLNum:
        case kDlyLDen: return ratio(kDlyLNum, kDelayNumerators, kDlyLDen);
        case kDlyRNum:
        case kDlyRDen: return ratio(kDlyRNum, kDelayNumerators, kDlyRDen);
        case kModLfoNum:
        case kModLfoDen: return ratio(kModLfoNum, kLfoNumerators, kModLfoDen);
        default: return {};
    }
}

LedReadout editorReadout(int32_t index, const PanelPort& port) {
    const DisplayReadout r = displayReadout(index, port);
    switch (index) {
        case kDlyLNum:
        case kDlyLDen:
        case kDlyRNum:
        case kDlyRDen:
        case kModLfoNum:
        case kModLfoDen: return noteReadout(r.numerator, r.denominator);
        default: return numberReadout(r);
    }
}

}  // namespace corvane
