#include "params/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/CaseName.h"

namespace corvane {
namespace {

struct DecimalCase {
    float value;
    const char* text;
};

class Float2String : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(Float2String, CutsToEightCharacters) {
    char text[16] = {};
    float2string(GetParam().value, text);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Float2String,
                         ::testing::Values(DecimalCase{0.01f, "0.009999"}, DecimalCase{120.0f, "120.0000"},
                                           DecimalCase{0.5f, "0.500000"}, DecimalCase{12.0412f, "12.04119"},
                                           DecimalCase{-6.0206f, "-6.02059"}, DecimalCase{0.0f, "0.000000"},
                                           DecimalCase{1234567.0f, "1234567."},
                                           DecimalCase{9999999.0f, "9999999."},
                                           DecimalCase{-0.25f, "-0.25000"}),
                         [](const auto& info) { return "Value" + test::numberName(info.param.value); });

TEST(Float2String, OversizedAndNanValuesStayShort) {
    char text[16];
    float2string(1e30f, text);
    EXPECT_STREQ(text, "too large");
    float2string(-std::numeric_limits<float>::infinity(), text);
    EXPECT_STREQ(text, "-too large");
    float2string(std::nanf(""), text);
    EXPECT_STREQ(text, "nan");
}

TEST(DB2String, SilenceAndGains) {
    char text[16];
    dB2string(0.0f, text);
    EXPECT_STREQ(text, "  -oo   ");
    dB2string(-1.0f, text);
    EXPECT_STREQ(text, "  -oo   ");
    dB2string(4.0f, text);
    EXPECT_STREQ(text, "12.04119");
    dB2string(0.5f, text);
    EXPECT_STREQ(text, "-6.02059");
    dB2string(1.0f, text);
    EXPECT_STREQ(text, "0.000000");
}

TEST(Long2String, RightAlignedInSeven) {
    char text[16];
    long2string(50, text);
    EXPECT_STREQ(text, "     50");
    long2string(-1000, text);
    EXPECT_STREQ(text, "  -1000");
    long2string(std::numeric_limits<int32_t>::min(), text);
    EXPECT_STREQ(text, "-2147483648");
}

}  // namespace
}  // namespace corvane
