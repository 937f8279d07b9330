// The readout as it looks: digits, blanks as spaces, a point or colon
// after the digit it follows where lit.
#pragma once

#include <string>

#include "panel/LedReadout.h"

namespace corvane::test {

inline std::string ledText(const LedReadout& led) {
    std::string shown;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t f = led.digits[i];
        shown += f == 0 ? ' ' : f == LedReadout::kMinus ? '-' : f == LedReadout::kPlus ? '+' : static_cast<char>('0' + f - 1);
        if (i < 3 && led.points[i]) shown += '.';
        if (i < 3 && led.colons[i]) shown += ':';
    }
    return shown;
}

}  // namespace corvane::test
