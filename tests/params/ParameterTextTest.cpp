#include "params/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "params/Parameters.h"
#include "tests/support/ParamsCaseNames.h"

namespace corvane {
namespace {

struct DisplayCase {
    int32_t index;
    float stored;
    const char* text;
};

std::string display(int32_t index, float stored, const DisplayContext& context = {}) {
    char text[16] = "untouched";
    parameterDisplay(index, stored, context, text);
    return text;
}

class Display : public ::testing::TestWithParam<DisplayCase> {};

std::string displayCaseName(const ::testing::TestParamInfo<DisplayCase>& info) {
    return test::parameterCaseName(info.param.index, info.param.stored);
}

TEST_P(Display, ShowsTheHostText) {
    EXPECT_EQ(display(GetParam().index, GetParam().stored), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Gains, Display,
    ::testing::Values(DisplayCase{kMainIn, 0.0f, "  -oo   "}, DisplayCase{kMainIn, 1.0f, "12.04119"},
                      DisplayCase{kMainOut, 0.5f, "0.000000"}, DisplayCase{kDlyLFb, 0.5f, "-6.02059"},
                      DisplayCase{kDlyRFb, 0.0f, "  -oo   "}, DisplayCase{kDrvGain, 1.0f, "24.08239"},
                      DisplayCase{kDrvGain, 0.0f, "0.000000"}),
    displayCaseName);

INSTANTIATE_TEST_SUITE_P(
    Balances, Display,
    ::testing::Values(DisplayCase{kMainMix, 0.0f, "D:100<>0:W"}, DisplayCase{kMainMix, 1.0f, "D:0<>100:W"},
                      DisplayCase{kMainMix, 0.5f, "D:50<>50:W"}, DisplayCase{kMainMix, -3.0f, "D:100<>0:W"},
                      DisplayCase{kDlyLFbPan, 0.25f, "L:75<>25:R"}, DisplayCase{kModSource, 1.0f, "L:0<>100:E"},
                      DisplayCase{kModLfoOffset, 0.0f, "L:+90<>90-:R"},
                      DisplayCase{kModLfoOffset, 0.75f, "L:-45<>45+:R"},
                      DisplayCase{kModLfoOffset, 0.5f, "L:0<>0:R"}, DisplayCase{kFltMod, 0.0f, "-100"},
                      DisplayCase{kFltMod, 0.5f, "0"}, DisplayCase{kFltMod, 0.499f, "0"},
                      DisplayCase{kFltMod, 1.0f, "100"}, DisplayCase{kVcoMod, 0.25f, "-50"}),
    displayCaseName);

INSTANTIATE_TEST_SUITE_P(
    Numbers, Display,
    ::testing::Values(DisplayCase{kModLfoRate, 0.0f, "0.009999"}, DisplayCase{kModLfoRate, 0.5f, "3.000000"},
                      DisplayCase{kFltCutoff, 0.0f, "     50"}, DisplayCase{kFltCutoff, 1.0f, "  16000"},
                      DisplayCase{kFltRes, 0.5f, "5.000000"}, DisplayCase{kVcoManual, 1.0f, "2.000000"},
                      DisplayCase{kVcoManual, 0.5f, "1.000000"}, DisplayCase{kTempo, 0.35f, "120.0000"},
                      DisplayCase{kModEnvSpeed, 1.0f, "   1000"}, DisplayCase{kModEnvSpeed, 0.0f, "    100"},
                      DisplayCase{kRvbDamp, 0.25f, "25.00000"}, DisplayCase{kRvbAmt, 1.0f, "100.0000"}),
    displayCaseName);

INSTANTIATE_TEST_SUITE_P(
    Steps, Display,
    ::testing::Values(DisplayCase{kModLfoWave, 0.0f, "sin"}, DisplayCase{kModLfoWave, 0.25f, "sqr"},
                      DisplayCase{kModLfoWave, 0.5f, "tri"}, DisplayCase{kModLfoWave, 0.75f, "saw"},
                      DisplayCase{kModLfoWave, 1.0f, "s&h"}, DisplayCase{kModLfoWave, 1.25f, "err"},
                      DisplayCase{kFltType, 0.5f, "BPF"}, DisplayCase{kFltType, 1.0f, "HPF"},
                      DisplayCase{kFltType, 1.5f, "err"}, DisplayCase{kFltMode, 0.0f, "in"},
                      DisplayCase{kFltMode, 0.5f, "fb"}, DisplayCase{kFltMode, 1.0f, "fx"},
                      DisplayCase{kFltMode, 1.5f, "untouched"}, DisplayCase{kDlyLNum, 0.75f, "7"},
                      DisplayCase{kDlyRNum, 2.0f, "9"}, DisplayCase{kModLfoNum, 1.0f, "8"},
                      DisplayCase{kDlyLDen, 3.0f / 13.0f, "4"}, DisplayCase{kDlyLDen, 1.0f, "96"},
                      DisplayCase{kDlyRDen, 12.0f / 13.0f, "96"}, DisplayCase{kModLfoDen, kMaxDenominatorValue, "96"},
                      DisplayCase{kDlyLRange, 0.0f, "100"}, DisplayCase{kDlyLRange, 0.5f, "1000"},
                      DisplayCase{kDlyRRange, 1.0f, "5000"}),
    displayCaseName);

INSTANTIATE_TEST_SUITE_P(
    Choices, Display,
    ::testing::Values(DisplayCase{kDlyLFbInv, 0.0f, "off"}, DisplayCase{kDlyRFbInv, 1.0f, "on"},
                      DisplayCase{kDlyLDlyInv, 1.0f, "on"}, DisplayCase{kModLfoInit, 0.0f, "n/a"},
                      DisplayCase{kDlyLMode, 0.0f, "time"}, DisplayCase{kDlyRMode, 1.0f, "note"},
                      DisplayCase{kModLfoMode, 0.0f, "freq"}, DisplayCase{kModLfoMode, 1.0f, "note"},
                      DisplayCase{kRvbMode, 0.0f, "fx"}, DisplayCase{kRvbMode, 0.7f, "fx"},
                      DisplayCase{kRvbMode, 1.0f, "out"}, DisplayCase{kRvbMode, 2.0f, "untouched"},
                      DisplayCase{kRvbType, 0.4f, "spring"}, DisplayCase{kRvbType, 0.5f, "plate"},
                      DisplayCase{kMainBypass, 1.0f, "on"}, DisplayCase{kFltOn, 0.0f, "off"},
                      DisplayCase{kRvbOn, 1.0f, "on"}, DisplayCase{kDlyLink, 0.0f, "off"},
                      DisplayCase{kNumParams, 0.5f, "untouched"}, DisplayCase{-1, 0.5f, "untouched"}),
    displayCaseName);

TEST(DisplayContextTexts, DelayTimesAndCutoffFollowTheEngine) {
    DisplayContext context;
    EXPECT_EQ(display(kDlyLTime, 0.4f, context), "2000.000000");
    context.delayTimeMs[1] = 187.5f;
    EXPECT_EQ(display(kDlyRTime, 0.0f, context), "187.500000");
    context.sampleRate = 22050.0f;
    EXPECT_EQ(display(kFltCutoff, 1.0f, context), "  11025");
    context.sampleRate = 32000.0f;
    EXPECT_EQ(display(kFltCutoff, 1.0f, context), "  16000");
}

TEST(DisplayLength, EveryTextFitsThirteenBytesWhateverTheValue) {
    const float values[] = {0.0f, 0.5f, 1.0f, -1.0f, 2.0f, 127.0f / 2.0f, -1e30f, 1e30f,
                            std::numeric_limits<float>::infinity(), std::nanf("")};
    DisplayContext context;
    context.delayTimeMs[0] = context.delayTimeMs[1] = 5000.0f;
    for (int32_t index = 0; index < kNumParams; ++index) {
        for (float value : values) {
            char text[32];
            std::memset(text, 'x', sizeof text);
            text[0] = '\0';
            parameterDisplay(index, value, context, text);
            EXPECT_LE(std::strlen(text), 12u) << kParameters[index].name << " at " << value;
            EXPECT_EQ(text[13], 'x') << kParameters[index].name << " at " << value;
        }
    }
}

TEST(NamesAndLabels, OutOfRangeIndices) {
    char text[16] = "untouched";
    parameterName(kNumParams, text);
    EXPECT_STREQ(text, "untouched");
    parameterName(kModLfoOffset, text);
    EXPECT_STREQ(text, "Mod LfoOffset");
    parameterLabel(-1, text);
    EXPECT_STREQ(text, "Mod LfoOffset");
    parameterLabel(kMainBypass, text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "x");
    parameterLabel(kNumParams, text);
    EXPECT_STREQ(text, "");
}

TEST(NamesAndLabels, LabelsByIndex) {
    const char* const expected[kNumParams] = {
        "dB", "dB", "%", "dB", "dB", "%", "%", "", "", "", "Hz", "deg", "", "%", "%", "", "Hz", "",
        "x",  "%",  "",  "",   "dB", "ms", "", "BPM", "", "", "", "", "", "", "ms", "ms", "", "", "",
        "ms", "ms", "", "", "%", "%", "", "", "", "", "", "", ""};
    for (int32_t i = 0; i < kNumParams; ++i) {
        char text[16] = "untouched";
        parameterLabel(i, text);
        EXPECT_STREQ(text, expected[i]) << i;
    }
}

}  // namespace
}  // namespace corvane
