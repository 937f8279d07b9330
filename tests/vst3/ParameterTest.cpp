// The controller's parameters and programs against the core's table, and
// what it does with values and ids a host should not send.
#include <cmath>
#include <limits>

#include "core/CorvaneCore.h"
#include "tests/vst3/LoadedVst3.h"
#include "params/ParameterText.h"
#include "params/Parameters.h"
#include "params/Programs.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

constexpr ParamID kProgramParam = kNumParams;

// The values a core has with `program` selected, as a front end starts it.
std::array<float, kNumParams> coreValues(int32_t program) {
    CorvaneCore core;
    core.start();
    core.setProgram(program);
    std::array<float, kNumParams> values;
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = core.getParameter(i);
    return values;
}

using Parameters = LoadedVst3;

TEST_F(Parameters, AreTheCoresTableAndAProgramChange) {
    // Then the MIDI controllers' hidden ones.
    ASSERT_EQ(controller->getParameterCount(), kNumParams + 1 + kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(kParameters[i].name);
        vst3::ParameterInfo info;
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        const corvane::ParameterInfo& p = kParameters[i];
        char label[16] = "";
        parameterLabel(i, label);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(narrow(info.title, 128), p.name);
        EXPECT_EQ(narrow(info.units, 128), label);
        EXPECT_EQ(info.defaultNormalizedValue, p.defaultValue);
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kCanAutomate) != 0, p.automatable);
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kIsList) != 0, p.choices != nullptr);
        EXPECT_EQ((info.flags & vst3::ParameterInfo::kIsBypass) != 0, i == kMainBypass);
        // Every step the host offers is a value the parameter keeps.
        if (info.stepCount > 0 && p.stored == Stored::Quantised) {
            for (int32_t s = 0; s <= info.stepCount; ++s) {
                const float v = static_cast<float>(static_cast<double>(s) / info.stepCount);
                EXPECT_EQ(storedValue(i, v), std::fmin(v, p.maxQuantised)) << "step " << s;
            }
        }
    }
    vst3::ParameterInfo program;
    ASSERT_EQ(controller->getParameterInfo(kNumParams, program), kResultOk);
    EXPECT_EQ(program.id, kProgramParam);
    EXPECT_EQ(program.stepCount, kNumPrograms - 1);
    EXPECT_TRUE(program.flags & vst3::ParameterInfo::kIsProgramChange);
}

TEST_F(Parameters, StepCountsFollowTheQuantisation) {
    struct Expected {
        int32_t index, steps;
    };
    for (const Expected e : {Expected{kMainIn, 0}, {kDlyLFbInv, 1}, {kModLfoWave, 4}, {kModLfoInit, 1},
                             {kModEnvSpeed, 900}, {kDlyLDen, 13}, {kDlyLTime, 1000}, {kRvbType, 1}}) {
        vst3::ParameterInfo info;
        ASSERT_EQ(controller->getParameterInfo(e.index, info), kResultOk);
        EXPECT_EQ(info.stepCount, e.steps) << kParameters[e.index].name;
    }
}

TEST_F(Parameters, ValueTextsAreTheCoresForTheValueAsked) {
    const DisplayContext context;  // a new effect: 44.1 kHz, the default times
    for (int32_t i = 0; i < kNumParams; ++i) {
        for (const double v : {0.0, 0.3, 0.5, 0.77, 1.0}) {
            String128 text;
            ASSERT_EQ(controller->getParamStringByValue(i, v, text), kResultOk);
            char expected[32] = "";
            parameterDisplay(i, storedValue(i, static_cast<float>(v)), context, expected);
            // The delay times show the time the line uses, whatever is asked.
            EXPECT_EQ(narrow(text, 128), expected) << kParameters[i].name << " at " << v;
        }
    }
}

TEST_F(Parameters, ProgramsAreTheBanksByListAndByParameter) {
    ProgramBank bank;
    ProgramListInfo list;
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, kNumPrograms);
    UnitInfo unit;
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.programListId, list.id);
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        char expected[32] = "";
        ASSERT_TRUE(bank.nameIndexed(p, expected));
        String128 name, text;
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        EXPECT_EQ(narrow(name, 128), expected);
        ASSERT_EQ(controller->getParamStringByValue(kProgramParam, p / 63.0, text), kResultOk);
        EXPECT_EQ(narrow(text, 128), expected);
        ParamValue value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(kProgramParam, name, value), kResultOk);
        EXPECT_EQ(value, p / 63.0);
    }
    String128 name;
    EXPECT_EQ(units->getProgramName(list.id, kNumPrograms, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramListInfo(1, list), kInvalidArgument);
}

TEST_F(Parameters, SelectingAProgramShowsItsValuesWithoutCallingTheHostBack) {
    RecordingHandler handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(kProgramParam, 20 / 63.0), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kProgramParam), 20 / 63.0);
    const auto values = coreValues(20);
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(controller->getParamNormalized(i), values[i]) << kParameters[i].name;
    // The host made the change and is not called back from within it.
    EXPECT_TRUE(handler.calls.empty());
    ASSERT_EQ(controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(handler.references, 1u);
}

TEST_F(Parameters, ChoicesAreFoundByTheirNames) {
    struct Expected {
        int32_t index;
        const char16_t* text;
        double value;
    };
    for (const Expected e : {Expected{kModLfoWave, u"tri", 0.5}, {kFltType, u"HPF", 1.0}, {kDlyLMode, u"note", 1.0},
                             {kRvbType, u"plate", 1.0}, {kFltOn, u"off", 0.0}}) {
        ParamValue value = -1.0;
        EXPECT_EQ(controller->getParamValueByString(e.index, const_cast<char16*>(e.text), value), kResultOk);
        EXPECT_EQ(value, e.value) << kParameters[e.index].name;
    }
    ParamValue value = -1.0;
    EXPECT_EQ(controller->getParamValueByString(kModLfoWave, const_cast<char16*>(u"square"), value), kResultFalse);
    EXPECT_EQ(controller->getParamValueByString(kMainIn, const_cast<char16*>(u"0"), value), kResultFalse);
    EXPECT_EQ(value, -1.0);
}

struct BadValue {
    const char* name;
    ParamID id;
    double value;
    tresult result;
    double shown;  // what the parameter shows afterwards
};

class BadValues : public LoadedVst3, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValues, GetTheirResultAndLeaveTheRest) {
    const BadValue& c = GetParam();
    const double before = c.id < kNumParams ? controller->getParamNormalized(c.id) : 0.0;
    EXPECT_EQ(controller->setParamNormalized(c.id, c.value), c.result);
    if (c.id < kNumParams) {
        EXPECT_EQ(controller->getParamNormalized(c.id), std::isnan(c.shown) ? before : c.shown);
    }
    String128 text;
    if (c.result == kInvalidArgument) {
        EXPECT_EQ(controller->getParamStringByValue(c.id, c.value, text), c.result);
    }
    const auto values = coreValues(0);
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (static_cast<ParamID>(i) == c.id) continue;
        EXPECT_EQ(controller->getParamNormalized(i), values[i]) << kParameters[i].name;
    }
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Controller, BadValues,
    ::testing::Values(BadValue{"nan", kMainMix, kNan, kInvalidArgument, kNan},
                      BadValue{"infinity", kMainMix, kInf, kInvalidArgument, kNan},
                      BadValue{"minus infinity", kMainMix, -kInf, kInvalidArgument, kNan},
                      BadValue{"above one", kMainMix, 1.5, kResultOk, 1.0},
                      BadValue{"below zero", kMainMix, -0.5, kResultOk, 0.0},
                      BadValue{"unknown id", kNumParams + 1, 0.5, kInvalidArgument, kNan},
                      BadValue{"huge id", 0xFFFFFFFFu, 0.5, kInvalidArgument, kNan},
                      BadValue{"program nan", kProgramParam, kNan, kInvalidArgument, kNan}),
    [](const ::testing::TestParamInfo<BadValue>& info) { return caseName(info.param.name); });

TEST_F(Parameters, UnknownIndicesAndIdsAreRefused) {
    vst3::ParameterInfo info;
    EXPECT_EQ(controller->getParameterInfo(-1, info), kInvalidArgument);
    EXPECT_EQ(controller->getParameterInfo(controller->getParameterCount(), info), kInvalidArgument);
    EXPECT_EQ(controller->getParamNormalized(kNumParams + 1), 0.0);
    ParamValue value;
    EXPECT_EQ(controller->getParamValueByString(kNumParams + 1, const_cast<char16*>(u"x"), value), kInvalidArgument);
    EXPECT_EQ(controller->getParamStringByValue(0, 0.5, nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace corvane::test
