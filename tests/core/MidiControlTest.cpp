#include "core/MidiControl.h"

#include <gtest/gtest.h>

#include <string>

#include "params/Parameters.h"
#include "tests/support/CaseName.h"

namespace corvane {
namespace {

struct WritesCase {
    const char* name;
    int32_t controller;
    int32_t n;
    bool linked;
    ControllerWrites expected;
};

ControllerWrites none() { return {}; }
ControllerWrites one(int32_t index, float value) { return {1, {index, -1}, {value, 0.0f}}; }
ControllerWrites two(int32_t index, float value, int32_t partner, float partnerValue) {
    return {2, {index, partner}, {value, partnerValue}};
}

class ControlChange : public ::testing::TestWithParam<WritesCase> {};

TEST_P(ControlChange, WritesTheTablesParametersInOrder) {
    const WritesCase& c = GetParam();
    const ControllerWrites writes = controllerWrites(c.controller, c.n, c.linked);
    ASSERT_EQ(writes.count, c.expected.count);
    for (int32_t w = 0; w < writes.count; ++w) {
        EXPECT_EQ(writes.index[w], c.expected.index[w]) << "write " << w;
        EXPECT_EQ(writes.value[w], c.expected.value[w]) << "write " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlChange,
    ::testing::Values(
        WritesCase{"feedback linked moves both", 23, 127, true, two(kDlyLFb, 1.0f, kDlyRFb, 1.0f)},
        WritesCase{"feedback unlinked moves one", 23, 127, false, one(kDlyLFb, 1.0f)},
        WritesCase{"pan linked mirrors", 25, 0, true, two(kDlyLFbPan, 0.0f, kDlyRFbPan, 1.0f)},
        WritesCase{"right pan linked mirrors", 26, 127, true, two(kDlyRFbPan, 1.0f, kDlyLFbPan, 0.0f)},
        WritesCase{"switch on at one", 27, 1, false, one(kDlyLFbInv, 1.0f)},
        WritesCase{"switch off at zero", 27, 0, false, one(kDlyLFbInv, 0.0f)},
        WritesCase{"denominator step three", 60, 3, false, one(kDlyLDen, 3.0f / 13.0f)},
        WritesCase{"denominator past its last step", 60, 100, false, one(kDlyLDen, 12.0f / 13.0f)},
        WritesCase{"trigger at any value", 35, 0, false, one(kModLfoInit, 1.0f)},
        WritesCase{"continuous n times scale", 21, 64, true, one(kMainMix, 64.0f * (1.0f / 127.0f))},
        WritesCase{"link itself has no partner", 106, 127, true, one(kDlyLink, 1.0f)},
        WritesCase{"unlisted controller", 64, 127, true, none()},
        WritesCase{"below the table", 19, 127, true, none()},
        WritesCase{"above the table", 107, 127, true, none()}),
    [](const auto& info) { return test::caseName(info.param.name); });

TEST(ControllerTable, EachParameterHasOneControllerInTwentyTo106) {
    int32_t mapped = 0;
    for (int32_t controller = 0; controller < kMidiDataLimit; ++controller) {
        const int32_t index = parameterOfController(controller);
        if (index < 0) continue;
        ++mapped;
        EXPECT_GE(controller, 20);
        EXPECT_LE(controller, 106);
        EXPECT_EQ(kParameters[index].controller, controller);
    }
    EXPECT_EQ(mapped, kNumParams);
}

}  // namespace
}  // namespace corvane
