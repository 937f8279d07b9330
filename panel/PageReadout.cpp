#include "panel/PageReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "params/Maths.h"
#include "panel/PageNotes.h"
#include "params/Parameters.h"
#include "params/Quantities.h"

namespace corvane {

LedReadout decibelsReadout(double g) {
    LedReadout led;
    if (g == 1.0) {
        led.threeDigits(0);
        led.point(1);
        return led;
    }
    if (g <= 0.00001) {
        led.sign(false);
        led.threeDigits(100);
        return led;
    }
    led.sign(g >= 1.0);
    const double a = std::fabs(20.0 * math::log10(g));
    if (a >= 10.0) {
        led.point(2);
        led.threeDigits(static_cast<int32_t>(10.0 * a));
    } else {
        led.point(1);
        led.threeDigits(static_cast<int32_t>(100.0 * a));
    }
    return led;
}

LedReadout pairReadout(double v) {
    LedReadout led;
    const int32_t x = static_cast<int32_t>(std::fabs(100.0 * v + 0.5));
    if (x >= 100) {
        led.colon(0);
        led.fourDigits(100);
    } else if (x == 0) {
        led.colon(2);
        led.fourDigits(1000);
    } else {
        led.colon(1);
        led.fourDigits((100 - x) * 100 + x);
    }
    return led;
}

LedReadout percentReadout(double v) {
    LedReadout led;
    const int32_t n = std::abs(100 - static_cast<int32_t>(std::floor(200.0 * v + 0.5)));
    if (n == 0) {
        led.digit(3, 0);
        return led;
    }
    led.sign(v >= 0.5);
    if (n == 100) led.threeDigits(100);
    else led.shortNumber(n);
    return led;
}

LedReadout degreesReadout(double v) {
    LedReadout led;
    const int32_t n = std::abs(90 - static_cast<int32_t>(std::floor(180.0 * v + 0.5)));
    if (n == 0) {
        led.digit(3, 0);
        return led;
    }
    led.sign(v >= 0.5);
    led.shortNumber(n);
    return led;
}

LedReadout wholeReadout(double v) {
    LedReadout led;
    const int32_t n = static_cast<int32_t>(100.0 * v + 0.5);
    if (n == 0) led.digit(3, 0);
    else if (n == 100) led.threeDigits(100);
    else led.shortNumber(n);
    return led;
}

namespace {

// Four digits of a figure in thousandths, the point after the first digit
// below 10, after the second from 10.
LedReadout unitsAndTens(int32_t thousandths) {
    LedReadout led;
    if (thousandths < 10000) {
        led.point(0);
        led.fourDigits(thousandths);
    } else {
        led.point(1);
        led.fourDigits(thousandths / 10);
    }
    return led;
}

}  // namespace

// The lowest rate shows as 0.010, though 0.01 Hz is a little less as a float.
LedReadout lfoRateReadout(float v) { return unitsAndTens(std::max(static_cast<int32_t>(lfoRateHz(v) * 1000.0), 10)); }

LedReadout cutoffReadout(float v) { return unitsAndTens(static_cast<int32_t>(cutoffHz(v))); }

LedReadout resonanceReadout(double v) {
    LedReadout led;
    const int32_t n = static_cast<int32_t>(10000.0 * v);
    if (n == 10000) {
        led.point(1);
        led.fourDigits(1000);
    } else {
        led.point(0);
        led.fourDigits(n);
    }
    return led;
}

LedReadout vcoManualReadout(float v) {
    LedReadout led;
    led.point(0);
    led.fourDigits(static_cast<int32_t>(vcoPitchRatio(v) * 1000.0));
    return led;
}

LedReadout envSpeedReadout(double v) {
    LedReadout led;
    const float q = quantiseSteps(static_cast<float>(v), kParameters[kModEnvSpeed].divisor);
    const int32_t n = static_cast<int32_t>(std::lround(envelopeSpeedMs(q)));
    if (n >= 1000) led.digit(0, 1);
    led.threeDigits(n % 1000);
    return led;
}

float tempoSteps(double v) { return static_cast<float>(std::floor(2000.0 * v + 0.5) * 0.0005); }

LedReadout tempoReadout(float v) {
    LedReadout led;
    // Tenths of a BPM, a whole number in steps of 0.0005.
    const int32_t b = static_cast<int32_t>(std::lround(10.0 * tempoBpm(tempoSteps(v))));
    if (b < 1000) {
        led.point(1);
        led.fourDigits(10 * b);
    } else {
        led.point(2);
        led.fourDigits(b);
    }
    return led;
}

LedReadout delayTimeReadout(double t, int32_t rangeStep) {
    LedReadout led;
    const double f = rangeStep == 0 ? 0.1 : rangeStep == 2 ? 5.0 : 1.0;
    const double ms = std::floor(1000.0 * t + 0.5) * f;
    if (ms < 10.0) {
        led.point(0);
        led.fourDigits(static_cast<int32_t>(1000.0 * ms));
    } else if (ms < 100.0) {
        led.point(1);
        led.fourDigits(static_cast<int32_t>(100.0 * ms));
    } else if (ms < 1000.0) {
        led.point(2);
        led.fourDigits(static_cast<int32_t>(10.0 * ms));
    } else {
        led.fourDigits(static_cast<int32_t>(ms));
    }
    return led;
}

LedReadout pageReadout(int32_t index, const PanelPort& port) {
    if (!isParam(index)) return {};
    const float v = port.getParameter(index);
    auto ratio = [](NoteRatio r) { return noteReadout(r.numerator, r.denominator); };
    switch (index) {
        case kMainIn:
        case kMainOut: return decibelsReadout(levelGain(v));
        case kDlyLFb:
        case kDlyRFb: return decibelsReadout(v);
        case kDrvGain: return decibelsReadout(driveGain(v));
        case kMainMix:
        case kModSource:
        case kDlyLFbPan:
        case kDlyRFbPan: return pairReadout(v);
        case kModLfoRate: return lfoRateReadout(v);
        case kModLfoOffset: return degreesReadout(v);
        case kFltMod:
        case kVcoMod: return percentReadout(v);
        case kFltCutoff: return cutoffReadout(v);
        case kFltRes: return resonanceReadout(v);
        case kVcoManual: return vcoManualReadout(v);
        case kModEnvSpeed: return envSpeedReadout(v);
        case kTempo: return tempoReadout(v);
        case kDlyLTime: return delayTimeReadout(v, clampedStep(kDlyLRange, port.getParameter(kDlyLRange)));
        case kDlyRTime: return delayTimeReadout(v, clampedStep(kDlyRRange, port.getParameter(kDlyRRange)));
        case kRvbDamp:
        case kRvbAmt: return wholeReadout(v);
        case kDlyLNum:
        case kDlyLDen: return ratio(delayNoteRatio(port, 0));
        case kDlyRNum:
        case kDlyRDen: return ratio(delayNoteRatio(port, 1));
        case kModLfoNum:
        case kModLfoDen: return ratio(lfoNoteRatio(port));
        default: return {};
    }
}

}  // namespace corvane
