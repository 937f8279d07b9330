#include "tools/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::render {

bool parseWhole(const char* text, int64_t minimum, int64_t maximum, int64_t& value) {
    if (*text == '\0' || std::strchr(" \t\n", *text)) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

bool parseReal(const char* text, double& value) {
    if (*text == '\0' || std::strchr(" \t\n", *text)) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace corvane::render
