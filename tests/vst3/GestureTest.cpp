// A view's edits reach the host as begin, perform and end through the
// component handler, and the controller shows the value at once; the
// panel's own edits are all inside gestures, and the host's late copies of
// a drag do not pull the shown value back.
#include <gtest/gtest.h>

#include <limits>

#include "vst3/CorvaneVst3.h"
#include "tests/vst3/LoadedVst3.h"
#include "panel/PanelLayout.h"
#include "params/Parameters.h"
#include "hosts/vst3/Vst3Host.h"

namespace corvane::test {
namespace {

using namespace vst3;
using vst3host::RecordingHandler;
using Call = RecordingHandler::Call;

class Gestures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(effect->setComponentHandler(&handler), kResultOk); }
    void TearDown() override {
        effect->terminate();
        effect->release();
        EXPECT_EQ(handler.references, 1u);
    }
    CorvaneVst3* effect = new CorvaneVst3;
    RecordingHandler handler;
};

TEST_F(Gestures, GoThroughTheHandlerInOrder) {
    effect->beginEdit(kDlyLFb);
    effect->performEdit(kDlyLFb, 0.25f);
    EXPECT_EQ(effect->getParamNormalized(kDlyLFb), 0.25);
    effect->performEdit(kDlyLFb, 0.5f);
    effect->endEdit(kDlyLFb);
    EXPECT_EQ(handler.calls, (std::vector<Call>{{Call::Begin, kDlyLFb, 0.0},
                                                {Call::Perform, kDlyLFb, 0.25},
                                                {Call::Perform, kDlyLFb, 0.5},
                                                {Call::End, kDlyLFb, 0.0}}));
    EXPECT_EQ(effect->getParamNormalized(kDlyLFb), 0.5);
}

TEST_F(Gestures, OfNoParameterOrNoValueAreDropped) {
    effect->beginEdit(kNumParams);
    effect->performEdit(-1, 0.5f);
    effect->performEdit(kMainMix, std::numeric_limits<float>::quiet_NaN());
    effect->endEdit(kNumParams + 3);
    EXPECT_TRUE(handler.calls.empty());
    // Values past the ends reach the host at the ends.
    effect->performEdit(kMainMix, 2.0f);
    EXPECT_EQ(handler.calls, (std::vector<Call>{{Call::Perform, kMainMix, 1.0}}));
}

// The processor as the host runs it, one block of 64 frames at a time.
void startProcessing(CorvaneVst3* effect) {
    ProcessSetup setup{kRealtime, kSample32, 64, 44100.0};
    ASSERT_EQ(effect->setupProcessing(setup), kResultOk);
    ASSERT_EQ(effect->setActive(1), kResultOk);
    ASSERT_EQ(effect->setProcessing(1), kResultOk);
}

void processChange(CorvaneVst3* effect, ParamID id, ParamValue value) {
    Block block(64);
    block.changes.add(id, 0, value);
    ASSERT_EQ(effect->process(block.data), kResultOk);
}

TEST_F(Gestures, HostsLateCopiesOfADragLeaveTheShownValue) {
    ASSERT_NO_FATAL_FAILURE(startProcessing(effect));
    effect->beginEdit(kMainMix);
    effect->performEdit(kMainMix, 0.4f);
    effect->performEdit(kMainMix, 0.6f);
    // The host hands the processor the drag's first step only now.
    processChange(effect, kMainMix, 0.4);
    EXPECT_EQ(effect->getParamNormalized(kMainMix), 0.6f) << "an old step of the drag pulled the value back";
    processChange(effect, kMainMix, 0.6);
    effect->endEdit(kMainMix);
    // After the drag the processor's changes show again (automation).
    processChange(effect, kMainMix, 0.25);
    EXPECT_EQ(effect->getParamNormalized(kMainMix), 0.25f);
}

gui::Point centreOf(int32_t tag) {
    const ControlRect& r = panelControl(tag).rect;
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The panel open without a window, clicked through its frame.
class PanelEdits : public Gestures {
protected:
    void SetUp() override {
        Gestures::SetUp();
        ASSERT_TRUE(effect->orvoEditor().open(nullptr));
    }
    void TearDown() override {
        effect->orvoEditor().close();
        Gestures::TearDown();
    }
    void click(int32_t tag) {
        gui::Frame& frame = *effect->orvoEditor().frame();
        frame.mouseDown(centreOf(tag), gui::kLButton);
        frame.mouseUp(centreOf(tag), 0);
        effect->orvoEditor().idle();
    }
};

TEST_F(PanelEdits, AStepperStepIsAGestureOfItsOwnForEachLinkedLine) {
    ASSERT_TRUE(effect->orvoEditor().linkActive());
    const double before = effect->getParamNormalized(kDlyLTime);
    click(kTagLeftDelayRightStep);
    const double stepped = static_cast<float>(before) + 0.001f;
    EXPECT_EQ(handler.calls, (std::vector<Call>{{Call::Begin, kDlyLTime, 0.0},
                                                {Call::Perform, kDlyLTime, stepped},
                                                {Call::End, kDlyLTime, 0.0},
                                                {Call::Begin, kDlyRTime, 0.0},
                                                {Call::Perform, kDlyRTime, stepped},
                                                {Call::End, kDlyRTime, 0.0}}));
}

TEST_F(PanelEdits, TheLinkGoesToTheEngineAndTheHostHearsItFromTheProcessor) {
    ASSERT_NO_FATAL_FAILURE(startProcessing(effect));
    const float before = effect->orvoEditor().linkActive() ? 1.0f : 0.0f;
    click(kDlyLink);
    for (const Call& c : handler.calls) EXPECT_NE(c.kind, Call::Perform) << "the link was reported as an edit";
    EXPECT_EQ(effect->getParamNormalized(kDlyLink), 1.0f - before);
    Block block(64);
    ASSERT_EQ(effect->process(block.data), kResultOk);
    bool reported = false;
    for (const auto& queue : block.reported.queues)
        if (queue->id == static_cast<ParamID>(kDlyLink)) reported = queue->points.back().value == 1.0 - before;
    EXPECT_TRUE(reported) << "the next block does not tell the host the link";
}

}  // namespace
}  // namespace corvane::test
