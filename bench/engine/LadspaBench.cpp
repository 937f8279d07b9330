// Delay and reverb plug-ins that Debian ships, timed beside the engine where
// they are installed: the same input, 44100 Hz, blocks of 512 frames, every
// control at its default unless set here.
#include <dlfcn.h>
#include <ladspa.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine/PerFrame.h"

namespace corvane {
namespace {

constexpr unsigned long kRate = 44100;
constexpr int32_t kBlock = 512;

struct Reference {
    const char* library;
    const char* label;
    std::vector<std::pair<unsigned long, LADSPA_Data>> controls;  // port, value
};

const Reference kReferences[] = {
    // Both feedback controls at 50 %, as the engine's plain delay case.
    {"/usr/lib/ladspa/tap_echo.so", "tap_stereo_echo", {{1, 50.0f}, {3, 50.0f}}},
    {"/usr/lib/ladspa/plate_1423.so", "plate", {}},
};

const LADSPA_Descriptor* find(void* library, const char* label) {
    auto descriptors = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    if (!descriptors) return nullptr;
    for (unsigned long i = 0;; ++i) {
        const LADSPA_Descriptor* d = descriptors(i);
        if (!d || std::string(d->Label) == label) return d;
    }
}

// A control's default as its hints describe it.
LADSPA_Data defaultOf(const LADSPA_PortRangeHint& hint) {
    const LADSPA_PortRangeHintDescriptor h = hint.HintDescriptor;
    const float scale = LADSPA_IS_HINT_SAMPLE_RATE(h) ? static_cast<float>(kRate) : 1.0f;
    const float low = hint.LowerBound * scale, high = hint.UpperBound * scale;
    auto between = [&](float share) {
        return LADSPA_IS_HINT_LOGARITHMIC(h) && low > 0.0f
                   ? std::exp(std::log(low) * (1.0f - share) + std::log(high) * share)
                   : low * (1.0f - share) + high * share;
    };
    if (LADSPA_IS_HINT_DEFAULT_MINIMUM(h)) return low;
    if (LADSPA_IS_HINT_DEFAULT_LOW(h)) return between(0.25f);
    if (LADSPA_IS_HINT_DEFAULT_MIDDLE(h)) return between(0.5f);
    if (LADSPA_IS_HINT_DEFAULT_HIGH(h)) return between(0.75f);
    if (LADSPA_IS_HINT_DEFAULT_MAXIMUM(h)) return high;
    if (LADSPA_IS_HINT_DEFAULT_1(h)) return 1.0f;
    if (LADSPA_IS_HINT_DEFAULT_100(h)) return 100.0f;
    if (LADSPA_IS_HINT_DEFAULT_440(h)) return 440.0f;
    return 0.0f;
}

void runReference(benchmark::State& state, const Reference& reference) {
    void* library = dlopen(reference.library, RTLD_NOW | RTLD_LOCAL);
    const LADSPA_Descriptor* d = library ? find(library, reference.label) : nullptr;
    LADSPA_Handle plugin = d ? d->instantiate(d, kRate) : nullptr;
    if (!plugin) {
        state.SkipWithError("the plug-in does not load");
        if (library) dlclose(library);
        return;
    }
    state.SetLabel(d->Name);
    std::vector<std::vector<LADSPA_Data>> audio(d->PortCount);
    std::vector<LADSPA_Data> controls(d->PortCount);
    int32_t inputs = 0;
    for (unsigned long p = 0; p < d->PortCount; ++p) {
        const LADSPA_PortDescriptor port = d->PortDescriptors[p];
        if (LADSPA_IS_PORT_CONTROL(port)) {
            controls[p] = defaultOf(d->PortRangeHints[p]);
            for (auto [index, value] : reference.controls)
                if (index == p) controls[p] = value;
            d->connect_port(plugin, p, &controls[p]);
            continue;
        }
        audio[p].resize(kBlock);
        if (LADSPA_IS_PORT_INPUT(port)) {
            // The engine benchmarks' input: a sine on each channel.
            const bool right = inputs++ > 0;
            for (int32_t i = 0; i < kBlock; ++i)
                audio[p][i] = 0.5f * (right ? std::sin(0.017f * i + 1.0f) : std::sin(0.031f * i));
        }
        d->connect_port(plugin, p, audio[p].data());
    }
    if (d->activate) d->activate(plugin);
    for (int i = 0; i < 200; ++i) d->run(plugin, kBlock);
    for (auto _ : state) {
        d->run(plugin, kBlock);
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, kBlock);
    if (d->deactivate) d->deactivate(plugin);
    d->cleanup(plugin);
    dlclose(library);
}

// Only the plug-ins that are installed.
const bool registered = [] {
    for (const Reference& r : kReferences) {
        void* library = dlopen(r.library, RTLD_NOW | RTLD_LOCAL);
        if (!library) continue;
        dlclose(library);
        benchmark::RegisterBenchmark((std::string("Debian/") + r.label).c_str(),
                                     [&r](benchmark::State& state) { runReference(state, r); });
    }
    return true;
}();

}  // namespace
}  // namespace corvane
