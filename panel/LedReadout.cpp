#include "panel/LedReadout.h"

#include <cstdlib>

namespace corvane {

void LedReadout::fourDigits(int32_t n) {
    digit(0, n / 1000);
    threeDigits(n);
}

void LedReadout::threeDigits(int32_t n) {
    digit(1, (n / 100) % 10);
    digit(2, (n / 10) % 10);
    digit(3, n % 10);
}

void LedReadout::shortNumber(int32_t n) {
    if (n / 10 != 0) digit(2, n / 10);
    digit(3, n % 10);
}

LedReadout noteReadout(int32_t numerator, int32_t denominator) {
    LedReadout led;
    led.digit(0, numerator);
    led.colon(1);
    if (denominator >= 10) led.digit(2, denominator / 10);
    led.digit(3, denominator % 10);
    return led;
}

LedReadout numberReadout(const DisplayReadout& r) {
    LedReadout led;
    int32_t v = r.value;
    int32_t d = r.decimalPosition;
    if (r.isSigned) {
        v /= 10;
        d = d + 1 > 3 ? 0 : d + 1;
        led.sign(v >= 0);
        v = std::abs(v) % 1000;
    } else {
        led.digit(0, v / 1000);
        v %= 1000;
    }
    led.digit(1, v / 100);
    led.digit(2, v % 100 / 10);
    led.digit(3, v % 10);
    for (int32_t i = 1; i <= 3; ++i) {
        if (r.colonPosition == i) led.colon(i - 1);
        if (d == i) led.point(i - 1);
    }
    return led;
}

}  // namespace corvane
