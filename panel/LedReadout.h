// The four-digit LED readout: the frames of its four digits, three points
// and three colons, and the notations written into it.
#pragma once

#include <array>
#include <cstdint>

namespace corvane {

// A number in the unit's notation, as the editor's readout record gives it.
struct DisplayReadout {
    int32_t value = 0;            // the number in whole digits, negative for negative quantities
    int32_t decimalPosition = 0;  // point lit after digit 1, 2 or 3; 0 none
    bool isSigned = false;        // the first digit shows the sign
    int32_t colonPosition = 0;    // colon lit between digits 1-2, 2-3 or 3-4; 0 none
    int32_t numerator = 0;        // note ratios only
    int32_t denominator = 0;
};

struct LedReadout {
    // Frames of the first digit's strip past blank and 0..9.
    static constexpr int32_t kMinus = 11, kPlus = 12;

    std::array<int32_t, 4> digits{};  // 0 blank, else the digit + 1 (or a sign on the first)
    std::array<int32_t, 3> points{};  // after digits 1, 2, 3: 0 dark, 1 lit
    std::array<int32_t, 3> colons{};  // between digits 1-2, 2-3, 3-4

    // place and after count from 0.
    void digit(int32_t place, int32_t n) { digits[place] = n + 1; }
    void sign(bool plus) { digits[0] = plus ? kPlus : kMinus; }
    void point(int32_t after) { points[after] = 1; }
    void colon(int32_t after) { colons[after] = 1; }
    // n in digits 1 to 4, leading zeros shown.
    void fourDigits(int32_t n);
    // n in digits 2 to 4, leading zeros shown; digit 1 is left for a sign.
    void threeDigits(int32_t n);
    // 0 to 99 in digits 3 and 4, digit 3 blank below 10.
    void shortNumber(int32_t n);

    bool operator==(const LedReadout& o) const {
        return digits == o.digits && points == o.points && colons == o.colons;
    }
};

// A note ratio: numerator, blank, colon, the denominator in digits 3 and 4
// (1:4 reads "1 : 4", 3:16 "3 :16").
LedReadout noteReadout(int32_t numerator, int32_t denominator);

// A readout record: with a sign, the number loses its last digit to it and
// the point moves one place right.
LedReadout numberReadout(const DisplayReadout& r);

}  // namespace corvane
