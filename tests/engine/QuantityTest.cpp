// Each quantity a parameter stands for reaches the engine and the host's
// display text with the same number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/DelayEngine.h"
#include "params/ParameterText.h"
#include "tests/support/CaseName.h"

namespace corvane {
namespace {

struct QuantityCase {
    const char* what;
    int32_t index;
    float value;
    float (*engineQuantity)(const DelayEngine&);  // the engine's value, in the quantity's unit
    float quantity;                               // the figure the parameter means
    float tolerance;
    const char* text;                             // what the host shows for it
};

float inputGainDb(const DelayEngine& e) { return 20.0f * std::log10(e.inputGainTarget()); }
float outputGainDb(const DelayEngine& e) { return 20.0f * std::log10(e.outputGainTarget()); }
float driveDb(const DelayEngine& e) { return 20.0f * std::log10(e.driveGainTarget()); }
float lfoHz(const DelayEngine& e) { return e.lfoRateHz(); }
float cutoff(const DelayEngine& e) { return e.filterCutoffHz(); }
float pitchRatio(const DelayEngine& e) { return std::exp2(e.vcoManualOctaves()); }
float bpm(const DelayEngine& e) { return e.tempoBpm(); }
// The follower's coefficient a = exp(-2 pi 1000 / (speed * rate)) back to its speed in ms.
float envelopeMs(const DelayEngine& e) {
    return -2.0f * 3.14159265f * 1000.0f / (std::log(e.envelopeCoefficient()) * e.sampleRate());
}

class Quantity : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(Quantity, EngineAndDisplayShowTheSameFigure) {
    const QuantityCase& c = GetParam();
    DelayEngine engine;
    engine.setParameter(c.index, c.value);
    EXPECT_NEAR(c.engineQuantity(engine), c.quantity, c.tolerance) << c.what;
    DisplayContext context;
    context.sampleRate = engine.sampleRate();
    char text[32] = {};
    parameterDisplay(c.index, engine.getParameter(c.index), context, text);
    EXPECT_EQ(std::string(text), c.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Figures, Quantity,
    ::testing::Values(QuantityCase{"input unity", kMainIn, 0.5f, inputGainDb, 0.0f, 1e-6f, "0.000000"},
                      QuantityCase{"input +12 dB", kMainIn, 1.0f, inputGainDb, 12.0412f, 1e-4f, "12.04119"},
                      QuantityCase{"output -12 dB", kMainOut, 0.25f, outputGainDb, -12.0412f, 1e-4f, "-12.0411"},
                      QuantityCase{"drive 0 dB", kDrvGain, 0.0f, driveDb, 0.0f, 1e-6f, "0.000000"},
                      QuantityCase{"drive 24 dB", kDrvGain, 1.0f, driveDb, 24.0824f, 1e-4f, "24.08239"},
                      QuantityCase{"slowest LFO", kModLfoRate, 0.0f, lfoHz, 0.01f, 1e-7f, "0.009999"},
                      QuantityCase{"3 Hz LFO", kModLfoRate, 0.5f, lfoHz, 3.0f, 1e-6f, "3.000000"},
                      QuantityCase{"15 Hz LFO", kModLfoRate, 1.0f, lfoHz, 15.0f, 1e-5f, "15.00000"},
                      QuantityCase{"lowest cutoff", kFltCutoff, 0.0f, cutoff, 50.0f, 1e-5f, "     50"},
                      QuantityCase{"middle cutoff", kFltCutoff, 0.5f, cutoff, 1010.0f, 1e-3f, "   1010"},
                      QuantityCase{"highest cutoff", kFltCutoff, 1.0f, cutoff, 16000.0f, 0.0f, "  16000"},
                      QuantityCase{"half clock", kVcoManual, 0.0f, pitchRatio, 0.5f, 1e-7f, "0.500000"},
                      QuantityCase{"double clock", kVcoManual, 1.0f, pitchRatio, 2.0f, 1e-6f, "2.000000"},
                      QuantityCase{"fastest follower", kModEnvSpeed, 0.0f, envelopeMs, 100.0f, 0.05f, "    100"},
                      QuantityCase{"slowest follower", kModEnvSpeed, 1.0f, envelopeMs, 1000.0f, 0.5f, "   1000"},
                      QuantityCase{"120 BPM", kTempo, 0.35f, bpm, 120.0f, 1e-5f, "120.0000"},
                      QuantityCase{"250 BPM", kTempo, 1.0f, bpm, 250.0f, 0.0f, "250.0000"}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Both read the sample rate the engine runs at: half of 22050 Hz caps the cutoff.
TEST(Quantity, CutoffFollowsTheSampleRateInBoth) {
    DelayEngine engine;
    engine.resume(22050.0f, 512);
    engine.setParameter(kFltCutoff, 1.0f);
    EXPECT_EQ(engine.filterCutoffHz(), 11025.0f);
    DisplayContext context;
    context.sampleRate = engine.sampleRate();
    char text[32] = {};
    parameterDisplay(kFltCutoff, engine.getParameter(kFltCutoff), context, text);
    EXPECT_STREQ(text, "  11025");
}

}  // namespace
}  // namespace corvane
