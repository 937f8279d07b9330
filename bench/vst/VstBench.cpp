// Nanoseconds per stereo frame of Corvane driven through its VST 2 entry
// point and through its VST 3 bundle, and of the VST 2 delay and plate reverb
// that Debian ships where they are installed, all loaded into this process
// by the same host code: 44100 Hz,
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

#include "bench/engine/BlockNoise.h"
#include "bench/engine/PerFrame.h"
#include "hosts/vst/PluginHost.h"
#include "hosts/vst3/Vst3Host.h"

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
const char* const kCorvaneVst3 = CORVANE_VST3_BUNDLE;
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
    {"Vst3/PlainDelay/512", kCorvaneVst3, 512, kPlainDelay},
    {"Vst3/Default/512", kCorvaneVst3, 512, {}},
    {"Vst3/EveryStage/512", kCorvaneVst3, 512, kEveryStage},
    {"Vst3/PlainDelay/32", kCorvaneVst3, 32, kPlainDelay},
    {"Vst3/Default/32", kCorvaneVst3, 32, {}},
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

// The same through the VST 3 bundle: the settings arrive as changes with the
// first block, every block comes with the host's (empty) change lists and a
// process context without tempo, as the VST 2 host gives none.
void runVst3Case(benchmark::State& state, const Case& c) {
    using namespace vst3host;
    std::string error;
    const std::unique_ptr<Module> module = Module::load(c.library, error);
    if (!module) {
        state.SkipWithError(error.c_str());
        return;
    }
    PClassInfo info;
    void* object = nullptr;
    if (module->factory()->getClassInfo(0, &info) != kResultOk ||
        module->factory()->createInstance(reinterpret_cast<const char*>(info.cid), IComponent::iid.data(),
                                          &object) != kResultOk) {
        state.SkipWithError("the factory gives no component");
        return;
    }
    auto* component = static_cast<IComponent*>(object);
    auto* processor = queryAs<IAudioProcessor>(component);
    auto* controller = queryAs<IEditController>(component);
    ParameterChangeList changes, reported;
    for (const Setting& s : c.settings) {
        int32_t id = -1;
        for (int32_t i = 0; i < controller->getParameterCount(); ++i) {
            vst3::ParameterInfo p;
            if (controller->getParameterInfo(i, p) == kResultOk && narrow(p.title, 128) == s.parameter)
                id = static_cast<int32_t>(p.id);
        }
        if (id < 0) {
            state.SkipWithError((std::string("no parameter named ") + s.parameter).c_str());
            return;
        }
        changes.add(static_cast<ParamID>(id), 0, s.value);
    }
    ProcessSetup setup{kRealtime, kSample32, c.frames, kRate};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
    state.SetLabel("Corvane (VST 3)");

    Noise noise;
    std::vector<float> left(c.frames), right(c.frames);
    float* output[2] = {left.data(), right.data()};
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 2;
    out.channelBuffers32 = output;
    ProcessContext context{};
    context.state = ProcessContext::kPlaying;
    context.sampleRate = kRate;
    ProcessData data{kRealtime, kSample32, c.frames, 1, 1, &in, &out, &changes, &reported, nullptr, nullptr,
                     &context};
    float** input = nullptr;
    for (int32_t done = 0; done < kWarmUpFrames; done += c.frames) {
        in.channelBuffers32 = input = noise.next(c.frames);
        processor->process(data);
        changes.clear();
        reported.clear();
    }
    if (const char* reason = blockFault(input, output, c.frames)) {
        state.SkipWithError(reason);
    } else {
        for (auto _ : state) {
            in.channelBuffers32 = noise.next(c.frames);
            processor->process(data);
            benchmark::DoNotOptimize(left.data());
            benchmark::ClobberMemory();
        }
        reportNanosecondsPerFrame(state, c.frames);
    }
    processor->setProcessing(0);
    component->setActive(0);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
}

bool installed(const std::string& library) {
    std::string error;
    return library == kCorvaneVst3 ? vst3host::Module::load(library, error) != nullptr
                                   : vst::PluginLibrary::load(library, error) != nullptr;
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
        if (!installed(c.library)) continue;
        benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State& state) {
            if (c.library == kCorvaneVst3) {
                runVst3Case(state, c);
            } else {
                runCase(state, c);
            }
        });
    }
    return true;
}();

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
