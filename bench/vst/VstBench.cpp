// Nanoseconds per stereo frame of Corvane driven through its VST 2 entry
// point, and of the VST 2 delay and plate reverb that Debian ships where they
// are installed, all loaded into this process by the same host: 44100 Hz,
// stereo noise from a fixed seed, every control as the effect starts up
// unless set here by the name the effect gives it. With CORVANE_BENCH_BEFORE
// naming another build's Corvane.so, that build runs every Corvane case as
// well, under Before/..., so that a change is timed against the build before
// it in one process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BlockNoise.h"
#include "PerFrame.h"
#include "host/PluginHost.h"

namespace corvane {
namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kWarmUpFrames = 200 * 512;  // long enough for a 2 s echo

struct Setting {
    const char* parameter;
    float value;
};

struct Case {
    std::string name;
    std::string library;
    int32_t frames;  // per call of processReplacing
    std::vector<Setting> settings;
};

const char* const kCorvane = CORVANE_PLUGIN_PATH;
const char* const kSlapBack = "/usr/lib/vst/lsp-plugins/slap-delay-stereo.so";
const char* const kPlate = "/usr/lib/lxvst/DragonflyPlateReverb-vst.so";

// The engine benchmark's plain delay and every-stage settings.
const std::vector<Setting> kPlainDelay{{"Vco On", 0.0f}, {"DlyL Fb", 0.5f}, {"DlyR Fb", 0.5f}};
const std::vector<Setting> kAtRest{{"Flt On", 1.0f},   {"Drv On", 1.0f},   {"Mod On", 1.0f},
                                   {"Vco On", 1.0f},   {"Rvb On", 1.0f},   {"Rvb Type", 1.0f},
                                   {"Flt Mode", 0.5f}, {"DlyL Fb", 0.8f}};
const std::vector<Setting> kEveryStage{
    {"Vco On", 1.0f},  {"Mod On", 1.0f},  {"Mod Source", 0.4f}, {"Vco Mod", 0.7f},  {"Flt On", 1.0f},
    {"Flt Mode", 0.5f}, {"Flt Mod", 0.8f}, {"Flt Res", 0.4f},    {"Drv On", 1.0f},  {"Drv Gain", 0.4f},
    {"Rvb On", 1.0f},  {"Rvb Type", 1.0f}, {"DlyL Fb", 0.6f},    {"DlyR Fb", 0.6f}};
// Every tap of the slap-back delay starts switched off, leaving the dry
// signal alone: its first tap runs on time (the second of its four modes) at
// 400 ms, one line for each channel as the plain delay has, without feedback,
// which it lacks.
const std::vector<Setting> kSlapBackTap{{"dm0", 0.34f}, {"dt0", 0.4f}};

const Case kCases[] = {
    {"Corvane/PlainDelay/512", kCorvane, 512, kPlainDelay},
    {"Corvane/Default/512", kCorvane, 512, {}},
    {"Corvane/AtRest/512", kCorvane, 512, kAtRest},
    {"Corvane/EveryStage/512", kCorvane, 512, kEveryStage},
    {"Corvane/PlainDelay/32", kCorvane, 32, kPlainDelay},
    {"Corvane/Default/32", kCorvane, 32, {}},
    {"LSP/SlapBack/512", kSlapBack, 512, kSlapBackTap},
    {"LSP/SlapBack/32", kSlapBack, 32, kSlapBackTap},
    // Its defaults already mix 20 % of a 0.4 s plate into the dry signal.
    {"Dragonfly/Plate/512", kPlate, 512, {}},
};

int32_t parameterIndex(vst::HostedEffect& effect, const std::string& name) {
    for (int32_t i = 0; i < effect.record().numParams; ++i)
        if (effect.parameterName(i) == name) return i;
    return -1;
}

void runCase(benchmark::State& state, const Case& c) {
    std::string error;
    const std::unique_ptr<vst::PluginLibrary> library = vst::PluginLibrary::load(c.library, error);
    std::unique_ptr<vst::HostedEffect> effect = library ? vst::HostedEffect::create(*library, error) : nullptr;
    if (!effect) {
        state.SkipWithError(error.c_str());
        return;
    }
    effect->open();
    effect->setSampleRate(kRate);
    effect->setBlockSize(c.frames);
    for (const Setting& s : c.settings) {
        const int32_t index = parameterIndex(*effect, s.parameter);
        if (index < 0) {
            state.SkipWithError((std::string("no parameter named ") + s.parameter).c_str());
            return;
        }
        effect->setParameter(index, s.value);
    }
    effect->resume();
    state.SetLabel(effect->effectName());

    Noise noise;
    std::vector<float> left(c.frames), right(c.frames);
    float* output[2] = {left.data(), right.data()};
    float** input = nullptr;
    for (int32_t done = 0; done < kWarmUpFrames; done += c.frames) {
        input = noise.next(c.frames);
        effect->processReplacing(input, output, c.frames);
    }
    if (const char* reason = blockFault(input, output, c.frames)) {
        state.SkipWithError(reason);
        return;
    }
    for (auto _ : state) {
        effect->processReplacing(noise.next(c.frames), output, c.frames);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    reportNanosecondsPerFrame(state, c.frames);
}

// Corvane always; a peer only where it is installed; the build before where
// it is named.
const bool registered = [] {
    static std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    if (const char* before = std::getenv("CORVANE_BENCH_BEFORE"))
        for (const Case& c : kCases)
            if (c.library == kCorvane)
                cases.push_back({"Before" + c.name.substr(c.name.find('/')), before, c.frames, c.settings});
    for (const Case& c : cases) {
        std::string error;
        if (!vst::PluginLibrary::load(c.library, error)) continue;
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) { runCase(state, c); });
    }
    return true;
}();

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
