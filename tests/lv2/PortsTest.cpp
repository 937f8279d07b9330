#include "lv2/Ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "params/Programs.h"
#include "lv2/TurtleWriter.h"

namespace corvane::lv2 {
namespace {

// Sessions and presets name ports by these symbols: a change loses users'
// settings, so each one is written out here.
constexpr const char* kSymbols[kNumParams] = {
    "main_in",      "main_out",    "main_mix",      "dlyl_fb",     "dlyr_fb",       "dlyl_fbpan",  "dlyr_fbpan",
    "dlyl_fbinv",   "dlyr_fbinv",  "mod_lfowave",   "mod_lforate", "mod_lfooffset", "mod_lfoinit", "mod_source",
    "flt_mod",      "flt_type",    "flt_cutoff",    "flt_res",     "vco_manual",    "vco_mod",     "dlyl_dlyinv",
    "dlyr_dlyinv",  "drv_gain",    "mod_envspeed",  "flt_mode",    "tempo",         "dlyl_mode",   "dlyr_mode",
    "dlyl_num",     "dlyr_num",    "dlyl_den",      "dlyr_den",    "dlyl_range",    "dlyr_range",  "mod_lfomode",
    "mod_lfonum",   "mod_lfoden",  "dlyl_time",     "dlyr_time",   "rvb_mode",      "rvb_type",    "rvb_damp",
    "rvb_amt",      "enabled",     "flt_on",        "drv_on",      "mod_on",        "vco_on",      "rvb_on",
    "dly_link"};

TEST(Ports, SymbolsStayAsReleased) {
    std::set<std::string> seen;
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(controlPort(i).symbol, kSymbols[i]) << kParameters[i].name;
        EXPECT_TRUE(seen.insert(kSymbols[i]).second) << kSymbols[i];
    }
}

TEST(Ports, IndicesPlaceAudioEventsParametersAndMeters) {
    EXPECT_EQ(parameterPort(kMainIn), 5u);
    EXPECT_EQ(parameterPort(kDlyLink), 54u);
    EXPECT_EQ(kMeterLeft, 55u);
    EXPECT_EQ(kMeterRight, 56u);
    EXPECT_EQ(kNumPorts, 57u);
}

// A program's value, written on its port as the Turtle has it and read back
// as a host would: the value the parameter keeps is the program's.
struct ProgramCase {
    int32_t program;
};

class ProgramValues : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramValues, ComeBackFromTheirPortValuesAsWritten) {
    const ProgramBank bank;
    const OrvoProgram& program = bank.program(GetParam().program);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const float value = program.values[i];
        const float written = std::strtof(turtleNumber(portValue(i, value)).c_str(), nullptr);
        const float back = parameterValue(i, written);
        EXPECT_EQ(storedValue(i, back), storedValue(i, value)) << kParameters[i].name << " port " << written;
        EXPECT_EQ(appliedValue(i, back), appliedValue(i, value)) << kParameters[i].name << " port " << written;
    }
}

std::vector<ProgramCase> everyProgram() {
    std::vector<ProgramCase> cases;
    for (int32_t n = 0; n < kNumPrograms; ++n) cases.push_back({n});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Bank, ProgramValues, ::testing::ValuesIn(everyProgram()),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return "Program" + std::to_string(info.param.program);
                         });

TEST(Ports, TableDefaultsComeBackFromTheirPortValues) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const float value = kParameters[i].defaultValue;
        EXPECT_TRUE(keptAlike(i, parameterValue(i, portValue(i, value)), value)) << kParameters[i].name;
    }
}

// A port's quantity in the units a user reads, as the parameter's formula
// gives it.
struct QuantityCase {
    const char* name;
    int32_t index;
    float value;
    float quantity;
    float margin;
};

class PortQuantities : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(PortQuantities, AreTheFormulasFigures) {
    const QuantityCase& c = GetParam();
    EXPECT_NEAR(portValue(c.index, c.value), c.quantity, c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, PortQuantities,
    ::testing::Values(QuantityCase{"LevelUnityAtHalf", kMainIn, 0.5f, 0.0f, 0.0f},
                      QuantityCase{"LevelPlus12AtFull", kMainOut, 1.0f, 12.0412f, 1e-4f},
                      QuantityCase{"LevelSilentAtZero", kMainIn, 0.0f, -100.0f, 0.0f},
                      QuantityCase{"FeedbackMinus6AtHalf", kDlyLFb, 0.5f, -6.0206f, 1e-4f},
                      QuantityCase{"MixInPercent", kMainMix, 0.25f, 25.0f, 0.0f},
                      QuantityCase{"FilterDepthBipolar", kFltMod, 0.0f, -100.0f, 0.0f},
                      QuantityCase{"LfoRateTopIs15Hz", kModLfoRate, 1.0f, 15.0f, 1e-5f},
                      QuantityCase{"LfoRateThreeHzAtHalf", kModLfoRate, 0.5f, 3.0f, 1e-6f},
                      QuantityCase{"LfoRateFloorIs10mHz", kModLfoRate, 0.0f, 0.01f, 0.0f},
                      QuantityCase{"OffsetMinus90Degrees", kModLfoOffset, 0.0f, -90.0f, 0.0f},
                      QuantityCase{"CutoffBottomIs50Hz", kFltCutoff, 0.0f, 50.0f, 0.0f},
                      QuantityCase{"CutoffTopIs16kHz", kFltCutoff, 1.0f, 16000.0f, 0.0f},
                      QuantityCase{"CutoffAtHalf", kFltCutoff, 0.5f, 1010.0f, 1e-3f},
                      QuantityCase{"PitchUnityAtHalf", kVcoManual, 0.5f, 1.0f, 0.0f},
                      QuantityCase{"PitchDoubleAtFull", kVcoManual, 1.0f, 2.0f, 0.0f},
                      QuantityCase{"DriveTopIs24dB", kDrvGain, 1.0f, 24.0824f, 1e-4f},
                      QuantityCase{"EnvelopeSpeedBottom", kModEnvSpeed, 0.0f, 100.0f, 0.0f},
                      QuantityCase{"EnvelopeSpeedTop", kModEnvSpeed, 1.0f, 1000.0f, 0.0f},
                      QuantityCase{"Tempo120AtDefault", kTempo, 0.35f, 120.0f, 0.0f},
                      QuantityCase{"RangeMiddleIs1000ms", kDlyLRange, 0.5f, 1000.0f, 0.0f},
                      QuantityCase{"NumeratorStep2Is5", kDlyRNum, 0.5f, 5.0f, 0.0f},
                      QuantityCase{"LfoNumeratorLastIs8", kModLfoNum, 1.0f, 8.0f, 0.0f},
                      QuantityCase{"DenominatorLastIs96", kDlyLDen, kMaxDenominatorValue, 96.0f, 0.0f},
                      QuantityCase{"TimeInPercentOfRange", kDlyLTime, 0.4f, 40.0f, 0.0f},
                      QuantityCase{"WaveStepNumber", kModLfoWave, 0.75f, 3.0f, 0.0f},
                      QuantityCase{"EnabledWhileNotBypassed", kMainBypass, 0.0f, 1.0f, 0.0f},
                      QuantityCase{"DisabledWhileBypassed", kMainBypass, 1.0f, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<QuantityCase>& info) { return std::string(info.param.name); });

// What a host may send that the port does not hold.
struct OddInputCase {
    const char* name;
    int32_t index;
    float port;
    float value;  // NaN: changes nothing
};

class OddPortValues : public ::testing::TestWithParam<OddInputCase> {};

TEST_P(OddPortValues, GiveTheNearestEndOrNothing) {
    const OddInputCase& c = GetParam();
    const float value = parameterValue(c.index, c.port);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(value));
    } else {
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostInput, OddPortValues,
    ::testing::Values(OddInputCase{"NaN", kMainMix, NAN, NAN}, OddInputCase{"Infinity", kTempo, INFINITY, NAN},
                      OddInputCase{"TempoAboveRange", kTempo, 1000.0f, 1.0f},
                      OddInputCase{"TempoBelowRange", kTempo, -5.0f, 0.0f},
                      OddInputCase{"LevelFarAbove", kMainIn, 1e30f, 1.0f},
                      OddInputCase{"LevelFarBelow", kMainIn, -1e30f, 0.0f},
                      OddInputCase{"CutoffNegative", kFltCutoff, -3.0f, 0.0f},
                      OddInputCase{"RatioZero", kVcoManual, 0.0f, 0.0f},
                      OddInputCase{"StepPastTheLast", kModLfoWave, 17.0f, 1.0f},
                      OddInputCase{"StepBetweenSteps", kFltType, 1.4f, 0.5f},
                      OddInputCase{"RangeNearestEntry", kDlyLRange, 3100.0f, 1.0f},
                      OddInputCase{"DenominatorTieTakesTheLower", kDlyRDen, 5.0f, 3.0f / 13.0f},
                      OddInputCase{"ToggleNegative", kFltOn, -1.0f, 0.0f},
                      OddInputCase{"EnabledNegativeBypasses", kMainBypass, -1.0f, 1.0f},
                      OddInputCase{"UnknownParameter", kNumParams, 0.5f, NAN}),
    [](const ::testing::TestParamInfo<OddInputCase>& info) { return std::string(info.param.name); });

TEST(Ports, ContinuousPortsRiseWithTheirValue) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ControlPort port = controlPort(i);
        if (port.shape != Shape::Continuous) continue;
        float previous = -1.0f;
        for (int32_t k = 0; k <= 1000; ++k) {
            const float p = port.minimum + (port.maximum - port.minimum) * static_cast<float>(k) / 1000.0f;
            const float value = parameterValue(i, p);
            EXPECT_GE(value, previous) << port.symbol << " at " << p;
            previous = value;
        }
        EXPECT_EQ(parameterValue(i, port.minimum), 0.0f) << port.symbol;
        EXPECT_EQ(parameterValue(i, port.maximum), 1.0f) << port.symbol;
    }
}

TEST(Ports, ShapesFollowTheTable) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParameterInfo& info = kParameters[i];
        const ControlPort port = controlPort(i);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(port.automatable, info.automatable);
        if (port.shape == Shape::Choice) {
            ASSERT_EQ(static_cast<int32_t>(port.points.size()), info.steps);
            for (int32_t n = 0; n < info.steps; ++n) {
                const char* choice = choiceName(i, n);
                if (choice) {
                    EXPECT_EQ(port.points[n].label, choice);
                }
                EXPECT_EQ(clampedStep(i, parameterValue(i, port.points[n].value)), n);
            }
        }
        if (info.kind == ParamKind::Switch && info.choices && choiceName(i, 1) == std::string("on")) {
            EXPECT_TRUE(port.shape == Shape::Toggle || port.shape == Shape::Enabled);
        }
        if (info.kind == ParamKind::Continuous) {
            EXPECT_EQ(port.shape, Shape::Continuous);
        }
    }
    EXPECT_EQ(controlPort(kMainBypass).shape, Shape::Enabled);
    EXPECT_EQ(controlPort(kModLfoInit).shape, Shape::Trigger);
    EXPECT_EQ(controlPort(kModEnvSpeed).shape, Shape::Integer);
    EXPECT_EQ(controlPort(kDlyLTime).steps, 1001);
    for (int32_t i : {kModLfoRate, kFltCutoff, kVcoManual}) EXPECT_TRUE(controlPort(i).logarithmic) << i;
    EXPECT_EQ(controlPort(kDlyLRange).points[2].label, "5000 ms");
    EXPECT_EQ(controlPort(kModLfoWave).points[4].label, "s&h");
}

}  // namespace
}  // namespace corvane::lv2
