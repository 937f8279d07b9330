// corvane-vst3-check: loads a Corvane.vst3 bundle as a host does, renders
// the demo phrase and a second of tail through one program in 512-frame
// blocks at a tempo, and writes the samples as raw interleaved 32-bit
// floats, so that the module's builds on different platforms can be
// compared sample for sample. It checks the state round trip on the way.
// MIDI control changes go where the controller's IMidiMapping sends them,
// as a host sends them: value / 127 at their frame in the process data.
//
//   corvane-vst3-check --bundle DIR --program N --tempo BPM --rate HZ [--midi FRAME:CC=N ...] --out FILE
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/vst3/Vst3Host.h"
#include "tools/DemoPhrase.h"
#include "tools/RenderOptions.h"

namespace {

using namespace corvane::vst3host;

// The program change follows the 50 parameters.
constexpr ParamID kProgramParameter = 50;

struct Instance {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IMidiMapping* mapping = nullptr;

    bool create(IPluginFactory* factory) {
        PClassInfo info;
        void* object = nullptr;
        if (factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(reinterpret_cast<const char*>(info.cid), IComponent::iid.data(), &object) !=
                kResultOk)
            return false;
        component = static_cast<IComponent*>(object);
        processor = queryAs<IAudioProcessor>(component);
        controller = queryAs<IEditController>(component);
        mapping = queryAs<IMidiMapping>(component);
        return component->initialize(nullptr) == kResultOk && processor && controller;
    }
    ~Instance() {
        if (mapping) mapping->release();
        if (controller) controller->release();
        if (processor) processor->release();
        if (component) {
            component->terminate();
            component->release();
        }
    }
};

int fail(const std::string& why) {
    std::fprintf(stderr, "corvane-vst3-check: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bundle, out, error;
    int program = 0;
    double tempo = 120.0, rate = 44100.0;
    std::vector<corvane::render::TimedControlChange> controls;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--bundle") bundle = argv[i + 1];
        else if (option == "--out") out = argv[i + 1];
        else if (option == "--program") program = std::atoi(argv[i + 1]);
        else if (option == "--tempo") tempo = std::atof(argv[i + 1]);
        else if (option == "--rate") rate = std::atof(argv[i + 1]);
        else if (option == "--midi") {
            corvane::render::TimedControlChange change;
            if (!corvane::render::parseControlChange(argv[i + 1], change, error)) return fail("--midi: " + error);
            controls.push_back(change);
        }
        else return fail("unknown option " + option);
    }
    if (bundle.empty() || out.empty()) return fail("usage: --bundle DIR --program N --tempo BPM --rate HZ --out FILE");

    auto module = Module::load(bundle, error);
    if (!module) return fail(error);
    Instance effect;
    if (!effect.create(module->factory())) return fail("the factory gives no working component");
    if (effect.controller->setParamNormalized(kProgramParameter, program / 63.0) != kResultOk)
        return fail("no program " + std::to_string(program));
    ProcessSetup setup{kRealtime, kSample32, 512, rate};
    if (effect.processor->setupProcessing(setup) != kResultOk || effect.component->setActive(1) != kResultOk ||
        effect.processor->setProcessing(1) != kResultOk)
        return fail("the component refuses to start at " + std::to_string(rate) + " Hz");

    const corvane::render::StereoAudio input = corvane::render::demoPhrase();
    const size_t total = input.frames() + static_cast<size_t>(rate);
    std::stable_sort(controls.begin(), controls.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    if (!controls.empty() && controls.back().frame >= total)
        return fail("--midi frame " + std::to_string(controls.back().frame) + " is past the end of the render (" +
                    std::to_string(total) + " frames)");
    if (!controls.empty() && !effect.mapping) return fail("the controller maps no MIDI controllers");
    auto control = controls.begin();
    std::vector<float> samples;
    std::vector<float> inL(512), inR(512), outL(512), outR(512);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    AudioBusBuffers in{}, outBus{};
    in.numChannels = outBus.numChannels = 2;
    in.channelBuffers32 = inputs;
    outBus.channelBuffers32 = outputs;
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = tempo;
    context.sampleRate = rate;
    for (size_t position = 0; position < total; position += 512) {
        const auto frames = static_cast<int32_t>(std::min<size_t>(512, total - position));
        for (int32_t i = 0; i < frames; ++i) {
            const size_t at = position + static_cast<size_t>(i);
            inL[static_cast<size_t>(i)] = at < input.frames() ? input.left[at] : 0.0f;
            inR[static_cast<size_t>(i)] = at < input.frames() ? input.right[at] : 0.0f;
        }
        ParameterChangeList changes;
        for (; control != controls.end() && control->frame < position + static_cast<size_t>(frames); ++control) {
            ParamID id = 0;
            const auto cc = static_cast<CtrlNumber>(control->change.controller);
            if (effect.mapping->getMidiControllerAssignment(0, 0, cc, id) == kResultOk)
                changes.add(id, static_cast<int32_t>(control->frame - position), control->change.value / 127.0);
        }
        ProcessData data{kRealtime, kSample32, frames, 1, 1, &in, &outBus, &changes, nullptr, nullptr, nullptr,
                         &context};
        if (effect.processor->process(data) != kResultOk) return fail("a block was refused");
        for (int32_t i = 0; i < frames; ++i) {
            samples.push_back(outL[static_cast<size_t>(i)]);
            samples.push_back(outR[static_cast<size_t>(i)]);
        }
        context.projectTimeSamples += frames;
    }
    effect.processor->setProcessing(0);
    effect.component->setActive(0);

    // What one instance saves, another restores and saves alike.
    MemoryStream saved;
    if (effect.component->getState(&saved) != kResultOk) return fail("no state");
    Instance other;
    if (!other.create(module->factory())) return fail("no second component");
    MemoryStream restore(saved.bytes), again;
    if (other.component->setState(&restore) != kResultOk || other.component->getState(&again) != kResultOk ||
        again.bytes != saved.bytes)
        return fail("the state does not come back as saved");

    FILE* file = std::fopen(out.c_str(), "wb");
    if (!file || std::fwrite(samples.data(), sizeof(float), samples.size(), file) != samples.size() ||
        std::fclose(file) != 0)
        return fail("cannot write " + out);
    std::printf("%zu frames, state of %zu bytes restored\n", samples.size() / 2, saved.bytes.size());
    return 0;
}
