// MIDI controllers as a VST 3 host delivers them: it asks IMidiMapping which
// parameter a controller drives and sends value / 127 to that parameter in
// the process data. The values that come of it must be the VST 2 effect's
// after the same control change.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "tests/vst3/LoadedVst3.h"
#include "core/MidiControl.h"
#include "params/Parameters.h"
#include "params/Programs.h"
#include "tools/PluginEffect.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

constexpr CtrlNumber kLinkController = 106;

// The VST 2 effect at program 0, resumed, with silence to process.
struct Vst2Effect {
    void start() {
        std::string error;
        effect = render::loadPluginEffect(CORVANE_PLUGIN_PATH, error);
        ASSERT_TRUE(effect) << error;
        effect->setProcessing(44100.0f, 64);
        effect->setProgram(0);
        effect->resume(0, {});
    }
    void process(int32_t frames) {
        std::vector<float> l(64), r(64), outL(64), outR(64);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        effect->processReplacing(in, out, frames, {});
    }
    std::unique_ptr<render::RenderEffect> effect;
};

class Midi : public LoadedVst3 {
protected:
    void SetUp() override {
        LoadedVst3::SetUp();
        mapping = queryAs<IMidiMapping>(component);
        ASSERT_TRUE(mapping);
    }
    void TearDown() override {
        if (mapping) mapping->release();
        mapping = nullptr;
        LoadedVst3::TearDown();
    }

    // The parameter the host would send controller cc's messages to.
    ParamID assigned(CtrlNumber cc) {
        ParamID id = 0;
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, cc, id), kResultTrue) << "controller " << cc;
        return id;
    }

    IMidiMapping* mapping = nullptr;
};

TEST_F(Midi, TheControllerAnswersForTheMapping) {
    EXPECT_EQ(static_cast<void*>(mapping), queryAs<IMidiMapping>(controller));
    mapping->release();
    EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
    BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kEvent);
    EXPECT_EQ(bus.direction, kInput);
    EXPECT_EQ(bus.channelCount, 16);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    EXPECT_EQ(narrow(bus.name, 128), "MIDI In");
    EXPECT_EQ(component->getBusInfo(kEvent, kInput, 1, bus), kInvalidArgument);
    EXPECT_EQ(component->getBusInfo(kEvent, kOutput, 0, bus), kInvalidArgument);
    EXPECT_EQ(component->activateBus(kEvent, kInput, 0, 1), kResultOk);
    EXPECT_EQ(component->activateBus(kEvent, kInput, 1, 1), kInvalidArgument);
    EXPECT_EQ(component->activateBus(kEvent, kOutput, 0, 1), kInvalidArgument);
    UnitID unit = -1;
    EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 0, unit), kResultOk);
    EXPECT_EQ(unit, kRootUnitId);
}

// Every controller number on every channel, and the numbers past the
// control changes (aftertouch, pitch bend): the core's table decides.
TEST_F(Midi, AssignmentsAreTheCoresTableOnEveryChannel) {
    std::map<CtrlNumber, ParamID> onFirstChannel;
    for (int16_t channel = 0; channel < 16; ++channel) {
        for (CtrlNumber cc = 0; cc < 132; ++cc) {
            ParamID id = 0xFFFFFFFFu;
            const bool mapped = cc < 128 && parameterOfController(cc) >= 0;
            EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, cc, id), mapped ? kResultTrue : kResultFalse)
                << "channel " << channel << " controller " << cc;
            if (!mapped) continue;
            if (channel == 0) onFirstChannel[cc] = id;
            EXPECT_EQ(id, onFirstChannel[cc]) << "channel " << channel << " controller " << cc;
        }
    }
    std::vector<ParamID> ids;
    for (const auto& [cc, id] : onFirstChannel) ids.push_back(id);
    ASSERT_EQ(ids.size(), static_cast<size_t>(kNumParams));
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 23, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(-1, 0, 23, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 16, 23, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, -1, 23, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, -1, id), kResultFalse);

    // Each assigned id is a hidden parameter of the controller's list that
    // no automation lane shows, and none is one of the 50 or the program's.
    ASSERT_EQ(controller->getParameterCount(), kNumParams + 1 + kNumParams);
    std::vector<ParamID> listed;
    for (int32_t i = kNumParams + 1; i < controller->getParameterCount(); ++i) {
        vst3::ParameterInfo info;
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.flags, vst3::ParameterInfo::kIsHidden) << narrow(info.title, 128);
        EXPECT_EQ(info.stepCount, 127);
        EXPECT_GT(info.id, static_cast<ParamID>(kNumParams));
        listed.push_back(info.id);
    }
    EXPECT_EQ(listed, ids);
}

struct ControllerCase {
    std::string name;
    CtrlNumber controller;
};

std::vector<ControllerCase> everyController() {
    std::vector<ControllerCase> cases;
    for (CtrlNumber cc = 0; cc < 128; ++cc)
        if (const int32_t index = parameterOfController(cc); index >= 0)
            cases.push_back({"cc " + std::to_string(cc) + " " + kParameters[index].name, cc});
    return cases;
}

class EveryController : public Midi, public ::testing::WithParamInterface<ControllerCase> {};

// One instance of each form takes the same control changes, one block at
// a time: the link switch, then the controller.
TEST_P(EveryController, SetsWhatTheVst2EffectSetsAndTellsTheHost) {
    const CtrlNumber cc = GetParam().controller;
    const int32_t index = parameterOfController(cc);
    const int32_t partner = kParameters[index].partner;
    Vst2Effect vst2;
    ASSERT_NO_FATAL_FAILURE(vst2.start());
    ASSERT_NO_FATAL_FAILURE(activate());
    std::vector<double> before(kNumParams);
    for (int32_t i = 0; i < kNumParams; ++i) before[i] = controller->getParamNormalized(i);
    for (const int32_t link : {0, 127}) {
        for (const int32_t n : {0, 1, 2, 3, 12, 13, 64, 126, 127, 0}) {
            SCOPED_TRACE("link " + std::to_string(link) + " n " + std::to_string(n));
            vst2.effect->sendControlChanges({{kLinkController, link}, {cc, n}});
            vst2.process(64);
            Block block(64);
            block.changes.add(assigned(kLinkController), 0, link / 127.0);
            block.changes.add(assigned(cc), 0, n / 127.0);
            ASSERT_EQ(processor->process(block.data), kResultOk);
            std::vector<double> after(kNumParams);
            for (int32_t i = 0; i < kNumParams; ++i) {
                after[i] = controller->getParamNormalized(i);
                EXPECT_EQ(after[i], vst2.effect->getParameter(i)) << kParameters[i].name;
            }
            // The host learns what it did not set itself.
            const auto told = [&](int32_t i) {
                for (const auto& queue : block.reported.queues)
                    if (queue->id == static_cast<ParamID>(i)) return true;
                return false;
            };
            EXPECT_TRUE(after[index] == before[index] || told(index));
            EXPECT_TRUE(partner < 0 || after[partner] == before[partner] || told(partner));
            for (const auto& queue : block.reported.queues) EXPECT_LT(queue->id, static_cast<ParamID>(kNumParams));
            before = after;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryController, ::testing::ValuesIn(everyController()),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) { return caseName(info.param.name); });

// A block may carry a queue for every parameter and every controller; all
// are applied, the automation at its offset and each control change at its.
TEST_F(Midi, ABlockWithEveryParameterAndControllerTakesThemAll) {
    Vst2Effect vst2;
    ASSERT_NO_FATAL_FAILURE(vst2.start());
    for (int32_t i = 0; i < kNumParams; ++i) vst2.effect->setParameter(i, 0.5f);
    vst2.process(1);
    std::vector<render::ControlChange> changes;
    for (CtrlNumber cc = 0; cc < 128; ++cc)
        if (parameterOfController(cc) >= 0) changes.push_back({cc, 127 - cc});
    vst2.effect->sendControlChanges(changes);
    vst2.process(63);

    activate();
    Block block(64);
    for (int32_t i = 0; i < kNumParams; ++i) block.changes.add(static_cast<ParamID>(i), 0, 0.5);
    for (const render::ControlChange& c : changes)
        block.changes.add(assigned(static_cast<CtrlNumber>(c.controller)), 1, c.value / 127.0);
    ASSERT_GT(block.changes.getParameterCount(), 64);
    ASSERT_EQ(processor->process(block.data), kResultOk);
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(controller->getParamNormalized(i), vst2.effect->getParameter(i)) << kParameters[i].name;
}

TEST_F(Midi, TheControllersParametersHoldNothingOfTheirOwn) {
    const ParamID id = assigned(21);
    EXPECT_EQ(controller->setParamNormalized(id, 0.5), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(id), 0.0);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), factoryProgram(0).values[kMainMix]);
    String128 text;
    ASSERT_EQ(controller->getParamStringByValue(id, 64 / 127.0, text), kResultOk);
    EXPECT_EQ(narrow(text, 128), "64");
    ParamValue value;
    EXPECT_EQ(controller->getParamValueByString(id, const_cast<char16*>(u"64"), value), kResultFalse);
    // Ids beside the table's controllers are no parameters.
    EXPECT_EQ(controller->setParamNormalized(id - 21 + 64, 0.5), kInvalidArgument);
    EXPECT_EQ(controller->setParamNormalized(id - 21 + 128, 0.5), kInvalidArgument);
}

// A controller's change that is not a number is skipped like any other.
TEST_F(Midi, ABadValueChangesNothing) {
    activate();
    Block block(16);
    block.changes.add(assigned(22), 0, std::numeric_limits<double>::quiet_NaN());
    block.changes.add(assigned(21), 3, 2.0);  // past one: controller value 127
    ASSERT_EQ(processor->process(block.data), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(kMainOut), factoryProgram(0).values[kMainOut]);
    EXPECT_EQ(controller->getParamNormalized(kMainMix), 1.0);
}

}  // namespace
}  // namespace corvane::test
