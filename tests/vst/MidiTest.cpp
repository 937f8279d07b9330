// MIDI control change through the plug-in's event input.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/vst/LoadedEffect.h"
#include "params/Parameters.h"
#include "tests/support/CaseName.h"

namespace corvane {
namespace {

using vst::AutomateCall;

class Midi : public LoadedEffect {
protected:
    void SetUp() override {
        LoadedEffect::SetUp();
        effect->resume();
    }
    void control(int32_t controller, int32_t n, uint8_t status = 0xB0) {
        effect->sendMidi({{status, static_cast<uint8_t>(controller), static_cast<uint8_t>(n)}});
    }
    void link(bool on) {
        effect->setParameter(kDlyLink, on ? 1.0f : 0.0f);
        effect->clearAutomation();
    }
};

TEST_F(Midi, EachControllerDrivesItsParameter) {
    // Controller of each parameter, in parameter order.
    const int32_t controllers[kNumParams] = {20, 22, 21, 23, 24, 25, 26, 27, 28, 29,  30,  31,  35,  41,  44,  45, 46,
                                             47, 48, 49, 50, 51, 52, 53, 54, 55, 56,  57,  58,  59,  60,  61,  62, 63,
                                             75, 76, 77, 78, 79, 85, 86, 87, 88, 89, 90, 102, 103, 104, 105, 106};
    for (int32_t index = 0; index < kNumParams; ++index) {
        link(false);
        control(controllers[index], 1);
        ASSERT_EQ(effect->automation().size(), 1u) << kParameters[index].name;
        EXPECT_EQ(effect->automation()[0].index, index) << kParameters[index].name;
    }
}

TEST_F(Midi, UnlistedControllersAndOtherMessagesChangeNothing) {
    std::vector<float> before(kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) before[i] = effect->getParameter(i);
    for (int32_t controller = 0; controller < 128; ++controller) {
        const bool listed = (controller >= 20 && controller <= 31) || controller == 35 || controller == 41 ||
                            (controller >= 44 && controller <= 63) || (controller >= 75 && controller <= 79) ||
                            (controller >= 85 && controller <= 90) || (controller >= 102 && controller <= 106);
        if (!listed) control(controller, 127);
    }
    control(23, 127, 0x90);  // note on
    control(23, 127, 0xE0);  // pitch bend
    control(23, 127, 0xF0);  // system exclusive start
    control(23, 127, 0xF8);  // clock
    control(23, 200);        // not a data byte

    vst::VstEvent sysex{};
    sysex.type = 6;
    sysex.data[0] = static_cast<char>(0xB0);
    sysex.data[1] = 23;
    sysex.data[2] = 127;
    vst::VstEvents list{};
    list.numEvents = 1;
    list.events[0] = &sysex;
    effect->sendEvents(&list);

    EXPECT_TRUE(effect->automation().empty());
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(effect->getParameter(i), before[i]) << i;
}

struct ControlCase {
    int32_t controller;
    int32_t n;
    int32_t index;
    float value;  // stored and reported
    const char* text;
};

class ControlValue : public Midi, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlValue, MapsAndReports) {
    link(false);
    const ControlCase& c = GetParam();
    control(c.controller, c.n, static_cast<uint8_t>(0xB0 | (c.n & 0x0F)));
    ASSERT_EQ(effect->automation().size(), 1u);
    EXPECT_EQ(effect->automation()[0].index, c.index);
    EXPECT_FLOAT_EQ(effect->automation()[0].value, c.value);
    if (c.index != kModLfoInit) {
        EXPECT_FLOAT_EQ(effect->getParameter(c.index), c.value);
    }
    EXPECT_EQ(effect->parameterDisplay(c.index), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ControlValue,
    ::testing::Values(ControlCase{20, 127, kMainIn, 1.0f, "12.04119"},
                      ControlCase{21, 64, kMainMix, 64.0f / 127.0f, "D:50<>50:W"},
                      ControlCase{27, 1, kDlyLFbInv, 1.0f, "on"}, ControlCase{27, 0, kDlyLFbInv, 0.0f, "off"},
                      ControlCase{29, 3, kModLfoWave, 0.75f, "saw"},
                      ControlCase{29, 127, kModLfoWave, 1.0f, "s&h"},  // held at the last step
                      ControlCase{45, 1, kFltType, 0.5f, "BPF"}, ControlCase{45, 9, kFltType, 1.0f, "HPF"},
                      ControlCase{54, 2, kFltMode, 1.0f, "fx"},
                      ControlCase{35, 0, kModLfoInit, 1.0f, "n/a"},
                      ControlCase{53, 127, kModEnvSpeed, 1.0f, "   1000"},
                      ControlCase{60, 3, kDlyLDen, 3.0f / 13.0f, "4"},
                      ControlCase{60, 12, kDlyLDen, 12.0f / 13.0f, "96"},
                      ControlCase{60, 13, kDlyLDen, 12.0f / 13.0f, "96"},
                      ControlCase{77, 127, kModLfoDen, 12.0f / 13.0f, "96"},
                      ControlCase{62, 127, kDlyLRange, 1.0f, "5000"},
                      ControlCase{76, 5, kModLfoNum, 1.0f, "8"},
                      ControlCase{86, 5, kRvbType, 1.0f, "plate"}, ControlCase{85, 0, kRvbMode, 0.0f, "fx"},
                      ControlCase{104, 0, kVcoOn, 0.0f, "off"}),
    [](const auto& info) {
        return "Controller" + std::to_string(info.param.controller) + "_" + std::to_string(info.param.n) + "_" +
               test::caseName(kParameters[info.param.index].name);
    });

TEST_F(Midi, LinkedPairsMoveTogether) {
    link(true);
    control(23, 127);
    EXPECT_EQ(effect->automation(), (std::vector<AutomateCall>{{kDlyLFb, 1.0f}, {kDlyRFb, 1.0f}}));
    EXPECT_EQ(effect->getParameter(kDlyRFb), 1.0f);

    link(true);
    control(25, 0);
    EXPECT_EQ(effect->automation(), (std::vector<AutomateCall>{{kDlyLFbPan, 0.0f}, {kDlyRFbPan, 1.0f}}));

    link(true);
    control(59, 2);
    EXPECT_EQ(effect->automation(), (std::vector<AutomateCall>{{kDlyRNum, 0.5f}, {kDlyLNum, 0.5f}}));
}

TEST_F(Midi, UnlinkedPairsMoveAlone) {
    link(false);
    control(23, 127);
    EXPECT_EQ(effect->automation(), (std::vector<AutomateCall>{{kDlyLFb, 1.0f}}));
    EXPECT_EQ(effect->getParameter(kDlyRFb), 0.0f);
}

TEST_F(Midi, LinkIsReadAfterEachRowAndEventsApplyInOrder) {
    link(false);
    effect->sendMidi({{0xB0, 106, 127}, {0xB0, 24, 127}, {0xB0, 106, 0}, {0xB0, 26, 0}});
    EXPECT_EQ(effect->automation(), (std::vector<AutomateCall>{{kDlyLink, 1.0f},
                                                                {kDlyRFb, 1.0f},
                                                                {kDlyLFb, 1.0f},
                                                                {kDlyLink, 0.0f},
                                                                {kDlyRFbPan, 0.0f}}));
    EXPECT_EQ(effect->dispatch(vst::effProcessEvents, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace corvane
