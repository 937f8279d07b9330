// A view's edits reach the host as begin, perform and end through the
// component handler, and the controller shows the value at once.
#include <gtest/gtest.h>

#include <limits>

#include "CorvaneVst3.h"
#include "Parameters.h"
#include "host/Vst3Host.h"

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

}  // namespace
}  // namespace corvane::test
