// The parameter path on its own: what it asks of the audio thread, once.
#include <gtest/gtest.h>

#include "engine/ParameterPath.h"

namespace corvane::test {
namespace {

class ParameterPathRequests : public ::testing::Test {
protected:
    ParameterPathRequests() {
        path.reset();
        path.setSampleRate(48000.0f);
        // What the defaults and the rate asked for, out of the way.
        for (int32_t l = 0; l < 2; ++l) path.takeDelayRequest(l);
        path.takeReverbChange();
    }
    ParameterPath path{EngineOptions{}};
};

TEST_F(ParameterPathRequests, ADelayIsAskedForOnceInSamplesAndAgainAtANewRate) {
    path.apply(kDlyLRange, 1.0f);  // 5000 ms
    path.apply(kDlyLTime, 0.1f);
    EXPECT_EQ(path.takeDelayRequest(0), 24000);
    EXPECT_EQ(path.takeDelayRequest(0), ParameterPath::kNoRequest);
    EXPECT_EQ(path.takeDelayRequest(1), ParameterPath::kNoRequest);
    path.setSampleRate(96000.0f);
    EXPECT_EQ(path.takeDelayRequest(0), 48000);
    EXPECT_EQ(path.delayTimeMs(0), 500.0f);
}

TEST_F(ParameterPathRequests, ARetuneAnswersTheDampingAskedForWithIt) {
    path.apply(kRvbDamp, 0.3f);
    EXPECT_EQ(path.takeReverbChange(), ParameterPath::ReverbChange::Damping);
    EXPECT_EQ(path.takeReverbChange(), ParameterPath::ReverbChange::None);
    path.apply(kRvbDamp, 0.6f);
    path.apply(kRvbType, 1.0f);
    EXPECT_EQ(path.takeReverbChange(), ParameterPath::ReverbChange::Retune);
    EXPECT_EQ(path.takeReverbChange(), ParameterPath::ReverbChange::None);
    EXPECT_EQ(path.reverbType(), 1);
    EXPECT_EQ(path.reverbDamping(), 0.6f);
}

TEST_F(ParameterPathRequests, ARepeatedHostTempoIsNoWrite) {
    HostTime time;
    time.hasTempo = true;
    time.tempoBpm = 90.0f;
    path.applyHostTempo(time);
    const uint32_t writes = path.writes();
    EXPECT_EQ(path.tempoBpm(), 90.0f);
    path.applyHostTempo(time);
    EXPECT_EQ(path.writes(), writes);
    time.tempoBpm = 150.0f;
    path.applyHostTempo(time);
    EXPECT_NE(path.writes(), writes);
    EXPECT_EQ(path.tempoBpm(), 150.0f);
}

// Each sign change is asked for once per change of the switch: writing the
// same value again starts none.
TEST_F(ParameterPathRequests, ASignChangeIsAskedForOncePerChange) {
    path.apply(kDlyRFbInv, 1.0f);
    path.apply(kDlyRFbInv, 1.0f);
    EXPECT_FALSE(path.takeFeedbackSignChange(0));
    EXPECT_TRUE(path.takeFeedbackSignChange(1));
    EXPECT_FALSE(path.takeFeedbackSignChange(1));
    EXPECT_EQ(path.feedbackSign(1), -1.0f);
    path.apply(kDlyLDlyInv, 1.0f);
    EXPECT_TRUE(path.outputSignWaiting(0));
    EXPECT_TRUE(path.takeOutputSignChange(0));
    EXPECT_FALSE(path.outputSignWaiting(0));
    EXPECT_EQ(path.outputSign(0), -1.0f);
}

}  // namespace
}  // namespace corvane::test
