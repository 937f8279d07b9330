// The processor on the host's audio thread while its user-interface thread
// works the controller: values, programs, state, value texts, gestures and
// the panel's idle and edits. The audio thread allocates nothing and takes
// no lock meanwhile; built for ThreadSanitizer in CI too, which holds that
// no value is shared without its atomic or hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "vst3/CorvaneVst3.h"
#include "tests/vst3/LoadedVst3.h"
#include "panel/PanelLayout.h"
#include "params/Parameters.h"
#include "vst3/StateFormat.h"
#include "hosts/vst3/Vst3Host.h"
#include "tests/support/AudioThreadWatch.h"

namespace corvane::test {
namespace {

using namespace vst3;
using vst3host::MemoryStream;
using vst3host::RecordingHandler;

constexpr int32_t kRounds = 2000;

gui::Point centreOf(int32_t tag) {
    const ControlRect& r = panelControl(tag).rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class Vst3Concurrency : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(effect->setComponentHandler(&handler), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 64, 44100.0};
        ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
        ASSERT_EQ(effect->setActive(1), kResultOk);
        ASSERT_EQ(effect->setProcessing(1), kResultOk);
        ASSERT_TRUE(effect->orvoEditor().open(nullptr));
    }
    void TearDown() override {
        effect->orvoEditor().close();
        effect->setActive(0);
        effect->terminate();
        effect->release();
    }

    // Blocks with automation, a control change and a tempo that moves,
    // until told to stop.
    void processUntil(const std::atomic<bool>& stop, std::atomic<int32_t>& blocks) {
        ParamID linkController = 0;
        ASSERT_EQ(effect->getMidiControllerAssignment(0, 0, 106, linkController), kResultTrue);
        ParamID feedbackController = 0;
        ASSERT_EQ(effect->getMidiControllerAssignment(0, 0, 23, feedbackController), kResultTrue);
        for (int32_t n = 0; !stop.load(std::memory_order_acquire); ++n) {
            Block block(64);
            block.inL.assign(64, n % 2 ? 0.5f : -0.25f);
            block.inR.assign(64, 0.125f);
            block.changes.add(kDlyLTime, n % 64, (n % 100) / 100.0);
            block.changes.add(kMainMix, 3, (n % 7) / 7.0);
            block.changes.add(n % 5 ? feedbackController : linkController, 10, (n % 128) / 127.0);
            ProcessContext context{};
            context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
            context.tempo = n % 50 < 25 ? 90.0 : 150.0;
            context.projectTimeMusic = n * 0.01;
            context.sampleRate = 44100.0;
            block.data.processContext = &context;
            block.reported.reserve(2 * kNumParams + 1, 64);
            AudioThreadScope audioThread;
            ASSERT_EQ(effect->process(block.data), kResultOk);
            blocks.fetch_add(1, std::memory_order_release);
        }
    }

    void workTheController(int32_t round) {
        const auto index = static_cast<ParamID>(round % kNumParams);
        effect->setParamNormalized(index, (round % 11) / 10.0);
        effect->getParamNormalized((index + 7) % kNumParams);
        String128 text;
        effect->getParamStringByValue(kDlyLTime, 0.3, text);
        effect->getParamStringByValue(CorvaneVst3::kProgramParam, 0.5, text);
        effect->beginEdit(kFltCutoff);
        effect->performEdit(kFltCutoff, (round % 13) / 13.0f);
        effect->endEdit(kFltCutoff);
        if (round % 10 == 0) effect->setParamNormalized(CorvaneVst3::kProgramParam, (round / 10 % 64) / 63.0);
        if (round % 25 == 5) {
            MemoryStream saved;
            ASSERT_EQ(effect->getEffectState(&saved), kResultOk);
            saved.position = 0;
            ASSERT_EQ(effect->setComponentState(&saved), kResultOk);
            saved.position = 0;
            ASSERT_EQ(effect->setEffectState(&saved), kResultOk);
        }
        // The panel: a click on a switch, and its idle taking the changes.
        gui::Frame& frame = *effect->orvoEditor().frame();
        frame.mouseDown(centreOf(round % 2 ? kRvbOn : kFltOn), gui::kLButton);
        frame.mouseUp(centreOf(round % 2 ? kRvbOn : kFltOn), 0);
        effect->orvoEditor().idle();
    }

    CorvaneVst3* effect = new CorvaneVst3;
    RecordingHandler handler;
};

TEST_F(Vst3Concurrency, TheControllerIsWorkedWhileTheProcessorRuns) {
    if (locksAreCounted()) {
        {
            AudioThreadScope audioThread;
            std::mutex probe;
            std::lock_guard<std::mutex> lock(probe);
        }
        ASSERT_EQ(audioThreadLocks(), 1) << "the count does not see locks";
    }
    resetAudioThreadCounts();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] { processUntil(stop, blocks); });
    while (blocks.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    // Both sides do their share, however the threads are scheduled.
    for (int32_t round = 0; (round < kRounds || blocks.load(std::memory_order_acquire) < kRounds) && !HasFatalFailure();
         ++round)
        workTheController(round);
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(audioThreadAllocations(), 0);
    EXPECT_EQ(audioThreadLocks(), 0);

    // Once the threads are done, a program and one block leave the host's
    // values and the saved live values the same.
    ASSERT_EQ(effect->setParamNormalized(CorvaneVst3::kProgramParam, 20 / 63.0), kResultOk);
    Block block(64);
    ASSERT_EQ(effect->process(block.data), kResultOk);
    MemoryStream saved;
    ASSERT_EQ(effect->getEffectState(&saved), kResultOk);
    SavedState state;
    ASSERT_TRUE(decodeComponentState(saved.bytes, state));
    EXPECT_EQ(state.program, 20);
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect->getParamNormalized(i), state.programs[20].values[i]) << kParameters[i].name;
}

}  // namespace
}  // namespace corvane::test
