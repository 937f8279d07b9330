// The three number formats of the parameters' display texts. Each writes a
// zero-terminated text of at most 12 characters.
#pragma once

#include <cstdint>

namespace corvane {

// Sign, integer digits, "." and fraction digits up to 8 characters; the
// fraction is cut, never rounded (0.01f gives "0.009999").
void float2string(float value, char* text);

// "  -oo   " for a gain of 0 or less, else the decimal text of 20*log10(gain).
void dB2string(float gain, char* text);

// The number right-aligned in 7 characters.
void long2string(int32_t value, char* text);

}  // namespace corvane
