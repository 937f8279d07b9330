#include "params/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "params/Maths.h"

namespace corvane {

namespace {
constexpr std::size_t kDecimalLength = 8;
// More integer digits than this would leave no room for the point.
constexpr double kLargestDecimal = 9999999.0;
}  // namespace

void float2string(float value, char* text) {
    double magnitude = std::fabs(static_cast<double>(value));
    if (std::isnan(magnitude)) {
        std::strcpy(text, "nan");
        return;
    }
    const bool negative = value < 0.0f;
    if (magnitude >= kLargestDecimal + 1.0) {
        std::strcpy(text, negative ? "-too large" : "too large");
        return;
    }
    const double integral = std::floor(magnitude);
    int length = std::snprintf(text, 13, "%s%.0f.", negative ? "-" : "", integral);
    double fraction = magnitude - integral;
    while (static_cast<std::size_t>(length) < kDecimalLength) {
        fraction *= 10.0;
        const double digit = std::floor(fraction);
        fraction -= digit;
        text[length++] = static_cast<char>('0' + static_cast<int>(digit));
    }
    text[length] = '\0';
}

void dB2string(float gain, char* text) {
    if (gain <= 0.0f) {
        std::strcpy(text, "  -oo   ");
        return;
    }
    float2string(static_cast<float>(20.0 * math::log10(static_cast<double>(gain))), text);
}

void long2string(int32_t value, char* text) {
    std::snprintf(text, 13, "%7d", static_cast<int>(value));
}

}  // namespace corvane
