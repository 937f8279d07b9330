// Nanoseconds per stereo frame of Corvane's two plug-in forms side by side in
// one process: run() of the LV2 library, loaded through lv2_descriptor with
// urid:map and an empty event sequence as a host such as Ardour gives it,
// and processReplacing of the VST 2 library through its entry point. 44100
// Hz, stereo noise from a fixed seed, the same settings for both: the VST's
// normalised values, and on the LV2 ports the values that stand for them.
// Each iteration times a stretch of blocks of one form, then the same
// stretch of the other, so that both meet the same load of the machine;
// the counters give each form's figure and their ratio. The control ports'
// values lie side by side, as Ardour keeps them, or in records, as jalv
// does. bench/lv2/instructions-per-block.sh counts the same stretches'
// instructions.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/BlockNoise.h"
#include "hosts/vst/PluginHost.h"
#include "lv2/Ports.h"
#include "params/Parameters.h"
#include "params/Programs.h"

namespace corvane {
namespace {

constexpr float kRate = 44100.0f;
constexpr int32_t kWarmUpFrames = 200 * 512;  // long enough for a 2 s echo

struct Setting {
    const char* parameter;
    float value;  // normalised, as the VST form takes it
};

// The VST benchmark's plain delay and every-stage settings.
const std::vector<Setting> kPlainDelay{{"Vco On", 0.0f}, {"DlyL Fb", 0.5f}, {"DlyR Fb", 0.5f}};
const std::vector<Setting> kEveryStage{
    {"Vco On", 1.0f},  {"Mod On", 1.0f},  {"Mod Source", 0.4f}, {"Vco Mod", 0.7f},  {"Flt On", 1.0f},
    {"Flt Mode", 0.5f}, {"Flt Mod", 0.8f}, {"Flt Res", 0.4f},    {"Drv On", 1.0f},  {"Drv Gain", 0.4f},
    {"Rvb On", 1.0f},  {"Rvb Type", 1.0f}, {"DlyL Fb", 0.6f},    {"DlyR Fb", 0.6f}};

const std::vector<Setting> kDefault;

struct Program {
    const char* name;
    const std::vector<Setting>* settings;
};

const Program kPrograms[] = {{"PlainDelay", &kPlainDelay}, {"Default", &kDefault}, {"EveryStage", &kEveryStage}};

// Where the host keeps the LV2 control ports' values: side by side in port
// order, as Ardour does, or each in a record of its own, as jalv does.
struct Layout {
    const char* name;  // empty for side by side
    size_t stride;     // floats from one port's value to the next one's
};

const Layout kSideBySide{"", 1};
const Layout kInRecords{"InRecords/", 8};

struct Case {
    std::string name;
    int32_t frames;
    const std::vector<Setting>* settings;
    Layout layout;
};

// Every program at each block size with the values side by side, and the
// plain delay and the default program in records at the shortest block.
const std::vector<Case> kCases = [] {
    std::vector<Case> cases;
    for (const int32_t frames : {512, 128, 64, 32})
        for (const Program& p : kPrograms)
            cases.push_back({std::string(p.name) + "/" + std::to_string(frames), frames, p.settings, kSideBySide});
    for (const Program& p : {kPrograms[0], kPrograms[1]})
        cases.push_back({std::string(p.name) + "/" + kInRecords.name + "32", 32, p.settings, kInRecords});
    return cases;
}();

// One plug-in form ready to process blocks of the case's size.
class Form {
public:
    virtual ~Form() = default;
    virtual void process(float** input, int32_t frames) = 0;
    float* const* output() { return output_; }

protected:
    explicit Form(int32_t frames) : left_(frames), right_(frames), output_{left_.data(), right_.data()} {}
    std::vector<float> left_, right_;
    float* output_[2];
};

class VstForm : public Form {
public:
    VstForm(const Case& c, std::string& error) : Form(c.frames) {
        library_ = vst::PluginLibrary::load(CORVANE_VST_PATH, error);
        effect_ = library_ ? vst::HostedEffect::create(*library_, error) : nullptr;
        if (!effect_) return;
        effect_->open();
        effect_->setSampleRate(kRate);
        effect_->setBlockSize(c.frames);
        for (const Setting& s : *c.settings) effect_->setParameter(findParam(s.parameter), s.value);
        effect_->resume();
    }
    bool ready() const { return effect_ != nullptr; }
    void process(float** input, int32_t frames) override { effect_->processReplacing(input, output_, frames); }

private:
    std::unique_ptr<vst::PluginLibrary> library_;
    std::unique_ptr<vst::HostedEffect> effect_;
};

// URIs numbered in the order asked, as a host's map does.
class Map {
public:
    LV2_URID_Map* map() { return &map_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<Map*>(handle)->uris_;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    std::vector<std::string> uris_;
    LV2_URID_Map map_{this, &Map::mapUri};
};

class Lv2Form : public Form {
public:
    Lv2Form(const Case& c, std::string& error)
        : Form(c.frames), controls_(kNumParams * c.layout.stride), stride_(c.layout.stride) {
        library_ = dlopen(CORVANE_LV2_PATH, RTLD_NOW | RTLD_LOCAL);
        using DescriptorProc = const LV2_Descriptor* (*)(uint32_t);
        const auto entry =
            library_ ? reinterpret_cast<DescriptorProc>(dlsym(library_, "lv2_descriptor")) : nullptr;
        descriptor_ = entry ? entry(0) : nullptr;
        const LV2_Feature* features[] = {&mapFeature_, nullptr};
        instance_ = descriptor_ ? descriptor_->instantiate(descriptor_, kRate, CORVANE_LV2_PATH, features) : nullptr;
        if (!instance_) {
            error = "the LV2 plug-in did not load";
            return;
        }
        const ProgramBank bank;
        for (int32_t i = 0; i < kNumParams; ++i) control(i) = lv2::portValue(i, bank.program(0).values[i]);
        for (const Setting& s : *c.settings) {
            const int32_t index = findParam(s.parameter);
            control(index) = lv2::portValue(index, s.value);
        }
        for (int32_t i = 0; i < kNumParams; ++i)
            descriptor_->connect_port(instance_, lv2::parameterPort(i), &control(i));
        // An empty sequence, as a host passes when nothing happens.
        events_.atom = {sizeof(LV2_Atom_Sequence_Body), map_.map()->map(map_.map()->handle, LV2_ATOM__Sequence)};
        descriptor_->connect_port(instance_, lv2::kEventsIn, &events_);
        descriptor_->connect_port(instance_, lv2::kMeterLeft, &meters_[0]);
        descriptor_->connect_port(instance_, lv2::kMeterRight, &meters_[1]);
        descriptor_->connect_port(instance_, lv2::kAudioOutLeft, output_[0]);
        descriptor_->connect_port(instance_, lv2::kAudioOutRight, output_[1]);
        descriptor_->activate(instance_);
    }
    ~Lv2Form() override {
        if (instance_) {
            descriptor_->deactivate(instance_);
            descriptor_->cleanup(instance_);
        }
        if (library_) dlclose(library_);
    }
    bool ready() const { return instance_ != nullptr; }
    // A host gives the buffers of each cycle.
    void process(float** input, int32_t frames) override {
        descriptor_->connect_port(instance_, lv2::kAudioInLeft, input[0]);
        descriptor_->connect_port(instance_, lv2::kAudioInRight, input[1]);
        descriptor_->run(instance_, static_cast<uint32_t>(frames));
    }

private:
    float& control(int32_t index) { return controls_[static_cast<size_t>(index) * stride_]; }

    void* library_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle instance_ = nullptr;
    Map map_;
    LV2_Feature mapFeature_{LV2_URID__map, map_.map()};
    std::vector<float> controls_;
    size_t stride_;
    LV2_Atom_Sequence events_{};
    float meters_[2] = {};
};

// Seconds of the thread's processor time: what the turn spends while other
// work on a shared machine holds the core counts for neither form.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One form's turn, timed. A function of its own so that callgrind can count
// the turns alone: --collect-atstart=no --toggle-collect='*timeTurn*'.
[[gnu::noinline]] double timeTurn(Form& form, Noise& noise, int32_t blocks, int32_t frames) {
    const double start = threadSeconds();
    for (int32_t b = 0; b < blocks; ++b) form.process(noise.next(frames), frames);
    const double end = threadSeconds();
    benchmark::DoNotOptimize(form.output()[0]);
    benchmark::ClobberMemory();
    return end - start;
}

// Blocks of both forms in turns of 16384 frames each.
void runPair(benchmark::State& state, const Case& c) {
    std::string error;
    VstForm vst(c, error);
    Lv2Form lv2(c, error);
    if (!vst.ready() || !lv2.ready()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Form* forms[2] = {&vst, &lv2};
    Noise noise[2];
    for (int32_t f = 0; f < 2; ++f) {
        float** input = nullptr;
        for (int32_t done = 0; done < kWarmUpFrames; done += c.frames) {
            input = noise[f].next(c.frames);
            forms[f]->process(input, c.frames);
        }
        if (const char* reason = blockFault(input, forms[f]->output(), c.frames)) {
            state.SkipWithError(reason);
            return;
        }
    }
    const int32_t blocks = 16384 / c.frames;
    double seconds[2] = {0.0, 0.0};
    int32_t first = 0;
    for (auto _ : state) {
        // Each form goes first in every other turn: the one after meets the
        // caches as the other left them.
        first ^= 1;
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t f = first ^ k;
            seconds[f] += timeTurn(*forms[f], noise[f], blocks, c.frames);
        }
    }
    const double frames = static_cast<double>(state.iterations()) * blocks * c.frames;
    state.counters["vst_ns/frame"] = seconds[0] * 1e9 / frames;
    state.counters["lv2_ns/frame"] = seconds[1] * 1e9 / frames;
    state.counters["lv2/vst"] = seconds[1] / seconds[0];
}

const bool registered = [] {
    for (const Case& c : kCases)
        benchmark::RegisterBenchmark(("VstAndLv2/" + c.name).c_str(),
                                     [&c](benchmark::State& state) { runPair(state, c); });
    return true;
}();

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
