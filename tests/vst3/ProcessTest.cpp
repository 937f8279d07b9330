// Processing: the bus and setup a host may ask for, and the samples, which
// must be corvane-render's (the VST 2 effect on the same blocks) bit for
// bit when the changes come as sample offsets in the process data.
#include <cmath>
#include <limits>

#include "tools/DemoPhrase.h"
#include "tests/vst3/LoadedVst3.h"
#include "params/Parameters.h"
#include "tools/PluginEffect.h"
#include "params/Programs.h"
#include "tools/Render.h"
#include "tools/RenderOptions.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

using render::RenderJob;
using render::StereoAudio;

// corvane-render's job for a command line, resolved against the VST 2 effect.
RenderJob jobFor(const std::vector<std::string>& args, const render::RenderEffect& effect, const StereoAudio& input) {
    std::vector<const char*> argv{"corvane-render"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back("in.wav");
    argv.push_back("out.wav");
    render::RenderOptions options;
    RenderJob job;
    std::string error;
    EXPECT_TRUE(render::parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error) &&
                render::buildRenderJob(options, effect, input.sampleRate, input.frames(), job, error))
        << error;
    return job;
}

// What corvane-render writes for the job.
StereoAudio renderVst2(render::RenderEffect& effect, const RenderJob& job, const StereoAudio& input) {
    StereoAudio out;
    render::setUpEffect(effect, job);
    render::renderBlocks(effect, job, input, [&](const float* left, const float* right, int32_t frames) {
        out.left.insert(out.left.end(), left, left + frames);
        out.right.insert(out.right.end(), right, right + frames);
        return true;
    });
    return out;
}

class Rendering : public LoadedVst3 {
protected:
    // The job as a VST 3 host plays it: the program through the program
    // change, then whole blocks of the job's pattern, each with the changes
    // that fall in it at their offsets and the host's time at its start.
    StereoAudio renderVst3(const RenderJob& job, const StereoAudio& input) {
        EXPECT_EQ(controller->setParamNormalized(kNumParams, job.program / 63.0), kResultOk);
        EXPECT_TRUE(job.settings.empty()) << "settings come before the first block in corvane-render";
        activate(job.effectRate, job.largestBlock());
        StereoAudio out;
        auto change = job.changes.begin();
        auto control = job.controlChanges.begin();
        IMidiMapping* mapping = queryAs<IMidiMapping>(controller);
        EXPECT_TRUE(mapping);
        uint64_t position = 0;
        for (size_t slot = 0; position < job.totalFrames(); ++slot) {
            const auto size = static_cast<uint64_t>(job.blockPattern[slot % job.blockPattern.size()]);
            const auto frames = static_cast<int32_t>(std::min(size, job.totalFrames() - position));
            Block block(frames);
            for (int32_t i = 0; i < frames; ++i) {
                if (position + static_cast<uint64_t>(i) < input.frames()) {
                    block.inL[static_cast<size_t>(i)] = input.left[position + static_cast<uint64_t>(i)];
                    block.inR[static_cast<size_t>(i)] = input.right[position + static_cast<uint64_t>(i)];
                }
            }
            for (; change != job.changes.end() && change->frame < position + static_cast<uint64_t>(frames); ++change)
                block.changes.add(static_cast<ParamID>(change->index), static_cast<int32_t>(change->frame - position),
                                  change->value);
            // A control change goes where the controller's mapping says, as value / 127.
            for (; control != job.controlChanges.end() && control->frame < position + static_cast<uint64_t>(frames);
                 ++control) {
                ParamID id = 0;
                EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, static_cast<CtrlNumber>(control->change.controller), id),
                          kResultTrue);
                block.changes.add(id, static_cast<int32_t>(control->frame - position), control->change.value / 127.0);
            }
            const render::BlockTime time = job.timeAt(position);
            ProcessContext context{};
            context.sampleRate = job.effectRate;
            context.projectTimeSamples = static_cast<int64_t>(position);
            if (time.hasTempo) {
                context.state |= ProcessContext::kTempoValid;
                context.tempo = time.tempoBpm;
            }
            if (time.hasPosition) {
                context.state |= ProcessContext::kProjectTimeMusicValid;
                context.projectTimeMusic = time.positionQuarters;
            }
            block.data.processContext = &context;
            EXPECT_EQ(processor->process(block.data), kResultOk);
            out.left.insert(out.left.end(), block.outL.begin(), block.outL.end());
            out.right.insert(out.right.end(), block.outR.begin(), block.outR.end());
            position += static_cast<uint64_t>(frames);
        }
        EXPECT_EQ(processor->setProcessing(0), kResultOk);
        EXPECT_EQ(component->setActive(0), kResultOk);
        mapping->release();
        return out;
    }

    void SetUp() override {
        if (!component) LoadedVst3::SetUp();
        std::string error;
        vst2 = render::loadPluginEffect(CORVANE_PLUGIN_PATH, error);
        ASSERT_TRUE(vst2) << error;
    }

    // The first sample that differs, or -1.
    static int64_t firstDifference(const StereoAudio& a, const StereoAudio& b) {
        if (a.left.size() != b.left.size()) return 0;
        for (size_t i = 0; i < a.left.size(); ++i)
            if (std::memcmp(&a.left[i], &b.left[i], 4) != 0 || std::memcmp(&a.right[i], &b.right[i], 4) != 0)
                return static_cast<int64_t>(i);
        return -1;
    }

    std::unique_ptr<render::RenderEffect> vst2;
};

struct RenderCase {
    const char* name;
    std::vector<std::string> args;
};

class RendersAsTheVst2Effect : public Rendering, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RendersAsTheVst2Effect, BitForBit) {
    const StereoAudio input = render::demoPhrase();
    const RenderJob job = jobFor(GetParam().args, *vst2, input);
    const StereoAudio expected = renderVst2(*vst2, job, input);
    const StereoAudio rendered = renderVst3(job, input);
    ASSERT_EQ(rendered.left.size(), job.totalFrames());
    EXPECT_EQ(firstDifference(rendered, expected), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Process, RendersAsTheVst2Effect,
    ::testing::Values(
        RenderCase{"program 1 without tempo", {"--program", "1", "--tail", "1"}},
        RenderCase{"program 20 at 48 kHz with changes",
                   {"--program", "20", "--tempo", "140", "--rate", "48000", "--at", "30000:DlyL Time=0.2",
                    "--at", "30007:Main Mix=1", "--at", "70000:DlyL Fb=0.7", "--tail", "1"}},
        RenderCase{"program 36 in odd blocks with changes",
                   {"--program", "36", "--tempo", "120", "--blocks", "7,512,1000", "--at", "1:Flt Cutoff=0.3",
                    "--at", "44100:Mod LfoRate=0.9", "--at", "44101:Flt Cutoff=0.8", "--tail", "1"}},
        RenderCase{"program 43 at 96 kHz", {"--program", "43", "--tempo", "90", "--rate", "96000", "--tail", "1"}},
        RenderCase{"the lowest rate", {"--program", "12", "--rate", "4096", "--tail", "1"}},
        RenderCase{"the highest rate", {"--program", "12", "--rate", "200000", "--blocks", "4096"}},
        RenderCase{"one frame blocks", {"--program", "30", "--blocks", "1", "--at", "5000:Main Mix=0.2"}},
        RenderCase{"program 55 with song position", {"--program", "55", "--tempo", "90", "--ppq", "0.5", "--tail", "2"}},
        RenderCase{"midi controllers with the lines linked",
                   {"--program", "20", "--tempo", "120", "--midi", "1000:106=127", "--midi", "20000:23=100",
                    "--midi", "20000:25=10", "--midi", "30001:78=40", "--midi", "40000:60=3", "--midi", "50000:29=2",
                    "--midi", "60000:35=5", "--midi", "70000:21=64", "--midi", "70000:56=1", "--tail", "1"}},
        RenderCase{"midi controllers unlinked in odd blocks",
                   {"--program", "36", "--blocks", "7,512,1000", "--midi", "0:106=0", "--midi", "5000:79=90",
                    "--midi", "5000:24=127", "--midi", "9000:46=20", "--midi", "9000:45=2", "--midi", "44100:89=1",
                    "--midi", "50000:89=0", "--midi", "50000:54=127", "--tail", "1"}},
        RenderCase{"a change in every block",
                   {"--program", "9", "--blocks", "64", "--at", "63:Main Out=0.6", "--at", "64:Main Out=0.4",
                    "--at", "200:Main Bypass=1", "--at", "20000:Main Bypass=0", "--tail", "1"}}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return caseName(info.param.name); });

// A program whose left line runs in note mode, so its echo follows the tempo.
int32_t noteModeProgram() {
    for (int32_t p = 1; p < kNumFactoryPrograms; ++p)
        if (factoryProgram(p).values[kDlyLMode] == 1.0f) return p;
    return -1;
}

TEST_F(Rendering, TempoComesFromTheProcessContext) {
    const int32_t program = noteModeProgram();
    ASSERT_GE(program, 0);
    const StereoAudio input = render::demoPhrase();
    std::vector<StereoAudio> renders;
    for (const char* tempo : {"90", "150"}) {
        SCOPED_TRACE(tempo);
        const RenderJob job = jobFor({"--program", std::to_string(program), "--tempo", tempo, "--tail", "1"}, *vst2, input);
        const StereoAudio expected = renderVst2(*vst2, job, input);
        renders.push_back(renderVst3(job, input));
        EXPECT_EQ(firstDifference(renders.back(), expected), -1);
        // The engine wrote the host's tempo into Tempo; the controller shows it.
        EXPECT_EQ(controller->getParamNormalized(kTempo), vst2->getParameter(kTempo));
        // Both effects anew for the next tempo.
        close();
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
    EXPECT_NE(firstDifference(renders[0], renders[1]), -1);
}

TEST_F(Rendering, TheEnginesOwnWritesGoBackToTheHost) {
    activate();
    Block block(256);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 150.0;
    context.sampleRate = 44100.0;
    block.data.processContext = &context;
    ASSERT_EQ(processor->process(block.data), kResultOk);
    bool tempoReported = false;
    for (const auto& queue : block.reported.queues) {
        ASSERT_EQ(queue->points.size(), 1u);
        if (queue->id == kTempo) tempoReported = true;
        EXPECT_EQ(queue->points[0].value, controller->getParamNormalized(queue->id));
    }
    EXPECT_TRUE(tempoReported);
    // Nothing new the next time.
    block.reported.clear();
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_TRUE(block.reported.queues.empty());
}

TEST_F(Rendering, AProgramsValuesReachTheHostWithTheNextBlock) {
    activate();
    Block block(64);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    std::vector<double> before;
    for (int32_t i = 0; i < kNumParams; ++i) before.push_back(controller->getParamNormalized(i));
    ASSERT_EQ(controller->setParamNormalized(kNumParams, 20 / 63.0), kResultOk);
    block.reported.clear();
    ASSERT_EQ(processor->process(block.data), kResultOk);
    std::vector<bool> reported(kNumParams, false);
    for (const auto& queue : block.reported.queues) {
        ASSERT_LT(queue->id, static_cast<ParamID>(kNumParams));
        reported[queue->id] = true;
        EXPECT_EQ(queue->points.back().value, controller->getParamNormalized(queue->id));
    }
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(reported[i], controller->getParamNormalized(i) != before[i]) << kParameters[i].name;
}

TEST_F(Rendering, ChangesOutsideTheBlockOrRangeStayInBounds) {
    activate();
    Block block(64);
    block.changes.add(kMainMix, -5, 0.25);     // before the block: at its start
    block.changes.add(kMainOut, 1000, 0.75);   // after it: at its end
    block.changes.add(kMainIn, 10, 7.0);       // above 1: at 1
    block.changes.add(kDlyLFb, 10, std::numeric_limits<double>::quiet_NaN());  // not taken
    block.changes.add(kNumParams + 7, 3, 0.5); // no such parameter
    const double fbBefore = controller->getParamNormalized(kDlyLFb);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), 0.25f);
    EXPECT_EQ(controller->getParamNormalized(kMainOut), 0.75f);
    EXPECT_EQ(controller->getParamNormalized(kMainIn), 1.0);
    EXPECT_EQ(controller->getParamNormalized(kDlyLFb), fbBefore);
}

TEST_F(Rendering, ParameterChangesAloneFlushWithoutAudio) {
    activate();
    Block block(0);
    block.data.inputs = nullptr;
    block.data.outputs = nullptr;
    block.data.numInputs = 0;
    block.data.numOutputs = 0;
    block.changes.add(kMainMix, 0, 0.125);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), 0.125);
}

struct Arrangement {
    const char* name;
    std::vector<SpeakerArrangement> inputs, outputs;
    tresult result;
};

class BusArrangements : public LoadedVst3, public ::testing::WithParamInterface<Arrangement> {};

TEST_P(BusArrangements, OnlyStereoInAndOut) {
    Arrangement c = GetParam();
    EXPECT_EQ(processor->setBusArrangements(c.inputs.data(), static_cast<int32_t>(c.inputs.size()), c.outputs.data(),
                                            static_cast<int32_t>(c.outputs.size())),
              c.result);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, kStereo);
}

constexpr SpeakerArrangement kMono = 1 << 19;

INSTANTIATE_TEST_SUITE_P(
    Processor, BusArrangements,
    ::testing::Values(Arrangement{"stereo", {kStereo}, {kStereo}, kResultTrue},
                      Arrangement{"mono in", {kMono}, {kStereo}, kResultFalse},
                      Arrangement{"mono out", {kStereo}, {kMono}, kResultFalse},
                      Arrangement{"surround", {0x3F}, {0x3F}, kResultFalse},
                      Arrangement{"two inputs", {kStereo, kStereo}, {kStereo}, kResultFalse},
                      Arrangement{"no buses", {}, {}, kResultFalse}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return caseName(info.param.name); });

TEST_F(LoadedVst3, BusesAreOneStereoPairOfAudioAndOneEventInput) {
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
    BusInfo bus;
    ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(component->getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
    EXPECT_EQ(component->getBusInfo(kEvent, kInput, 1, bus), kInvalidArgument);
    EXPECT_EQ(component->activateBus(kAudio, kInput, 1, 1), kInvalidArgument);
    SpeakerArrangement arrangement;
    EXPECT_EQ(processor->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
}

struct Setup {
    const char* name;
    ProcessSetup setup;
    tresult result;
};

class Setups : public LoadedVst3, public ::testing::WithParamInterface<Setup> {};

TEST_P(Setups, TakeTheEnginesRatesAndAnyBlock) {
    ProcessSetup setup = GetParam().setup;
    EXPECT_EQ(processor->setupProcessing(setup), GetParam().result);
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Processor, Setups,
    ::testing::Values(Setup{"lowest rate", {kRealtime, kSample32, 512, 4096.0}, kResultOk},
                      Setup{"highest rate", {kRealtime, kSample32, 512, 200000.0}, kResultOk},
                      Setup{"one frame blocks", {kOffline, kSample32, 1, 44100.0}, kResultOk},
                      Setup{"huge blocks", {kRealtime, kSample32, 1 << 20, 44100.0}, kResultOk},
                      Setup{"rate too low", {kRealtime, kSample32, 512, 4095.0}, kInvalidArgument},
                      Setup{"rate too high", {kRealtime, kSample32, 512, 200001.0}, kInvalidArgument},
                      Setup{"rate nan", {kRealtime, kSample32, 512, kNan}, kInvalidArgument},
                      Setup{"no block", {kRealtime, kSample32, 0, 44100.0}, kInvalidArgument},
                      Setup{"negative block", {kRealtime, kSample32, -1, 44100.0}, kInvalidArgument},
                      Setup{"64 bit", {kRealtime, kSample64, 512, 44100.0}, kResultFalse}),
    [](const ::testing::TestParamInfo<Setup>& info) { return caseName(info.param.name); });

struct BadBlock {
    const char* name;
    void (*spoil)(Block&);
    tresult result;
};

class BadBlocks : public LoadedVst3, public ::testing::WithParamInterface<BadBlock> {};

TEST_P(BadBlocks, AreRefusedAndChangeNothing) {
    activate(44100.0, 256);
    Block block(256);
    block.changes.add(kMainMix, 0, 0.125);
    GetParam().spoil(block);
    const double before = controller->getParamNormalized(kMainMix);
    EXPECT_EQ(processor->process(block.data), GetParam().result);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), before);
}

INSTANTIATE_TEST_SUITE_P(
    Processor, BadBlocks,
    ::testing::Values(BadBlock{"no inputs", [](Block& b) { b.data.numInputs = 0; }, kInvalidArgument},
                      BadBlock{"null outputs", [](Block& b) { b.data.outputs = nullptr; }, kInvalidArgument},
                      BadBlock{"mono input", [](Block& b) { b.in.numChannels = 1; }, kInvalidArgument},
                      BadBlock{"null channel", [](Block& b) { b.outPointers[1] = nullptr; }, kInvalidArgument},
                      BadBlock{"null channel list", [](Block& b) { b.in.channelBuffers32 = nullptr; },
                               kInvalidArgument},
                      BadBlock{"64 bit samples", [](Block& b) { b.data.symbolicSampleSize = kSample64; },
                               kInvalidArgument},
                      BadBlock{"negative length", [](Block& b) { b.data.numSamples = -1; }, kInvalidArgument}),
    [](const ::testing::TestParamInfo<BadBlock>& info) { return caseName(info.param.name); });

TEST_F(LoadedVst3, ProcessBeforeActivationIsRefused) {
    Block block(64);
    EXPECT_EQ(processor->process(block.data), kNotInitialized);
    EXPECT_EQ(processor->setProcessing(1), kNotInitialized);
}

}  // namespace
}  // namespace corvane::test
