// Numbers typed on a command line: the whole text must be the number.
#pragma once

#include <cstdint>

namespace corvane::render {

// A decimal integer within [minimum, maximum].
bool parseWhole(const char* text, int64_t minimum, int64_t maximum, int64_t& value);
// A finite real number.
bool parseReal(const char* text, double& value);

}  // namespace corvane::render
