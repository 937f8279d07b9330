// The LED readout's notations: a readout record of the editor's form, and
// the note ratio both forms show.
#include <gtest/gtest.h>

#include "tests/panel/LedText.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

struct NumberCase {
    const char* what;
    DisplayReadout record;
    const char* shown;
};

class NumberReadout : public ::testing::TestWithParam<NumberCase> {};

// With a sign the last digit goes and the point moves one place right.
TEST_P(NumberReadout, ShowsTheRecordsDigitsPointAndColon) {
    EXPECT_EQ(ledText(numberReadout(GetParam().record)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Records, NumberReadout,
    ::testing::Values(NumberCase{"324.8 ms", {3248, 3, false, 0, 0, 0}, "324.8"},
                      NumberCase{"1.5", {1500, 1, false, 0, 0, 0}, "1.500"},
                      NumberCase{"12.5 ms with its leading digits", {1250, 2, false, 0, 0, 0}, "12.50"},
                      NumberCase{"minus 12.5 dB", {-1250, 2, true, 0, 0, 0}, "-12.5"},
                      NumberCase{"minus 100 dB", {-1000, 3, true, 0, 0, 0}, "-100"},
                      NumberCase{"plus 3.2 dB", {3200, 1, true, 0, 0, 0}, "+3.20"},
                      NumberCase{"unity", {0, 1, true, 0, 0, 0}, "+0.00"},
                      NumberCase{"mix 70 30", {7030, 0, false, 2, 0, 0}, "70:30"},
                      NumberCase{"all wet", {100, 0, false, 1, 0, 0}, "0:100"},
                      NumberCase{"all dry", {1000, 0, false, 3, 0, 0}, "100:0"}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(NoteReadout, NumeratorColonAndADenominatorOfOneOrTwoDigits) {
    EXPECT_EQ(ledText(noteReadout(1, 4)), "1 : 4");
    EXPECT_EQ(ledText(noteReadout(3, 16)), "3 :16");
    EXPECT_EQ(ledText(noteReadout(9, 96)), "9 :96");
}

}  // namespace
}  // namespace corvane::test
