#pragma once
// Names for the cases of parameterised suites. The test runner takes names
// of letters, digits and underscores only, and prints the bytes of a case
// that has none.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace corvane::test {

// `text` with each run of other characters turned into one underscore, and
// none at either end.
inline std::string caseName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "_" : name;
}

// A number as a name, in the fewest decimals that give it back: 44100 as
// "44100", 0.5f as "0_5", -6.02f as "minus6_02".
template <typename Number>
std::string numberName(Number value) {
    char text[64];
    for (int decimals = 0; decimals <= 17; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (static_cast<Number>(std::strtod(text, nullptr)) == value) break;
    }
    std::string name;
    for (const char* c = text; *c; ++c) {
        if (*c == '-') {
            name += "minus";
        } else if (*c == '.') {
            name += '_';
        } else {
            name += *c;
        }
    }
    return name;
}

}  // namespace corvane::test
