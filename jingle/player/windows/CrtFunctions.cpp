#include "jingle/player/windows/CrtFunctions.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <limits>

namespace {

enum class Binding { unbound, bound, missing };

struct Functions {
    double (*cos)(double);
    double (*sin)(double);
    double (*tan)(double);
    double (*pow)(double, double);
    void* (*memcpy)(void*, const void*, size_t);
    void* (*memset)(void*, int, size_t);
};

Functions functions;
std::atomic<Binding> binding{Binding::unbound};

template <typename Function>
bool bindFunction(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

// Binding calls none of these functions, so it may run on the first call of
// any of them. Two threads that bind at once store the same addresses.
const Functions* bound() {
    if (binding.load(std::memory_order_acquire) == Binding::unbound) {
        const HMODULE library = LoadLibraryA("CRTDLL.DLL");
        const bool complete = library && bindFunction(library, "cos", functions.cos) &&
                              bindFunction(library, "sin", functions.sin) &&
                              bindFunction(library, "tan", functions.tan) &&
                              bindFunction(library, "pow", functions.pow) &&
                              bindFunction(library, "memcpy", functions.memcpy) &&
                              bindFunction(library, "memset", functions.memset);
        binding.store(complete ? Binding::bound : Binding::missing, std::memory_order_release);
    }
    return binding.load(std::memory_order_acquire) == Binding::bound ? &functions : nullptr;
}

constexpr double kUnavailable = std::numeric_limits<double>::quiet_NaN();

}  // namespace

namespace corvane::jingle {

bool crtFunctionsBound() { return bound() != nullptr; }

}  // namespace corvane::jingle

extern "C" {

double cos(double x) { return bound() ? functions.cos(x) : kUnavailable; }
double sin(double x) { return bound() ? functions.sin(x) : kUnavailable; }
double tan(double x) { return bound() ? functions.tan(x) : kUnavailable; }
double pow(double x, double y) { return bound() ? functions.pow(x, y) : kUnavailable; }

// The run-time's start-up copies and fills as well, so without the library
// these two still work; the loops must not be turned back into calls.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] void* memcpy(void* to, const void* from, size_t size) {
    if (bound()) return functions.memcpy(to, from, size);
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < size; ++i) out[i] = in[i];
    return to;
}

[[gnu::optimize("no-tree-loop-distribute-patterns")]] void* memset(void* to, int value, size_t size) {
    if (bound()) return functions.memset(to, value, size);
    auto* out = static_cast<unsigned char*>(to);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(value);
    return to;
}

}  // extern "C"
