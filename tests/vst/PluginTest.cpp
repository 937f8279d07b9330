// What a host sees of the built plug-in, through the binary interface only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <dlfcn.h>

#include "tests/vst/LoadedEffect.h"
#include "params/Parameters.h"
#include "tests/support/ParamsCaseNames.h"

namespace corvane {
namespace {

using vst::AutomateCall;

TEST_F(LoadedEffect, DescriptorAnnouncesTheEffect) {
    const vst::AEffect& record = effect->record();
    EXPECT_EQ(record.magic, vst::kEffectMagic);
    EXPECT_EQ(record.uniqueID, ('C' << 24) | ('R' << 16) | ('V' << 8) | 'N');
    EXPECT_EQ(record.numInputs, 2);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.numPrograms, 64);
    EXPECT_EQ(record.numParams, 50);
    // An editor; no chunks, not a synthesizer.
    EXPECT_EQ(record.flags, vst::effFlagsHasEditor | vst::effFlagsCanMono | vst::effFlagsCanReplacing);
    EXPECT_EQ(record.initialDelay, 0);
    EXPECT_EQ(record.version, 1);
    EXPECT_NE(record.processReplacing, nullptr);
    EXPECT_EQ(effect->dispatch(vst::effGetVstVersion), 2200);
    EXPECT_EQ(effect->dispatch(vst::effGetPlugCategory), 0);
    EXPECT_EQ(effect->dispatch(vst::effGetChunk), 0);
    EXPECT_EQ(effect->dispatch(vst::effGetNumProgramCategories), 1);
    EXPECT_EQ(effect->dispatch(vst::effGetCurrentMidiProgram), -1);
    // The editor's rectangle is known before the first open.
    const vst::ERect* rect = nullptr;
    EXPECT_EQ(effect->dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 155);
    EXPECT_EQ(rect->right, 875);
    // Without a parent window there is nothing to open in.
    EXPECT_EQ(effect->dispatch(vst::effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(effect->effectName(), "Corvane");
    EXPECT_EQ(effect->productString(), "Corvane - modern classic");
    EXPECT_FALSE(effect->vendorString().empty());
}

TEST(PluginEntry, HostWithoutVersionGetsNoEffect) {
    std::string error;
    const auto library = vst::PluginLibrary::load(CORVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    vst::HostedEffect::Settings silent;
    silent.hostVersion = 0;
    EXPECT_FALSE(vst::HostedEffect::create(*library, silent, error));
}

TEST(PluginEntry, ExportsMainAndVstPluginMainAsOneEntry) {
    void* handle = dlopen(CORVANE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    void* main = dlsym(handle, "main");
    EXPECT_NE(main, nullptr);
    EXPECT_EQ(main, dlsym(handle, "VSTPluginMain"));
    dlclose(handle);
}

TEST_F(LoadedEffect, NamesAndLabelsOfEveryParameter) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(effect->parameterName(i), kParameters[i].name);
        EXPECT_EQ(effect->parameterLabel(i), kParameters[i].label);
        EXPECT_EQ(effect->getParameter(i), storedValue(i, kParameters[i].defaultValue)) << i;
    }
    EXPECT_EQ(effect->parameterLabel(kNumParams), "");
    char text[32] = "untouched";
    effect->dispatch(vst::effGetParamName, kNumParams, 0, text);
    effect->dispatch(vst::effGetParamDisplay, kNumParams, 0, text);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(effect->getParameter(kNumParams), 0.0f);
}

struct ShownValue {
    int32_t index;
    float value;
    const char* text;
};

class DisplayThroughHost : public LoadedEffect, public ::testing::WithParamInterface<ShownValue> {};

TEST_P(DisplayThroughHost, ShowsTheText) {
    effect->setParameter(GetParam().index, GetParam().value);
    EXPECT_EQ(effect->parameterDisplay(GetParam().index), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeValues, DisplayThroughHost,
    ::testing::Values(ShownValue{kMainIn, 0.0f, "  -oo   "}, ShownValue{kMainIn, 1.0f, "12.04119"},
                      ShownValue{kDlyLFb, 0.5f, "-6.02059"}, ShownValue{kMainMix, 0.0f, "D:100<>0:W"},
                      ShownValue{kMainMix, 0.5f, "D:50<>50:W"}, ShownValue{kModLfoOffset, 0.0f, "L:+90<>90-:R"},
                      ShownValue{kModLfoOffset, 0.75f, "L:-45<>45+:R"}, ShownValue{kFltMod, 0.499f, "0"},
                      ShownValue{kFltMod, 0.0f, "-100"}, ShownValue{kModLfoRate, 0.0f, "0.009999"},
                      ShownValue{kFltCutoff, 0.0f, "     50"}, ShownValue{kFltCutoff, 1.0f, "  16000"},
                      ShownValue{kTempo, 0.35f, "120.0000"}, ShownValue{kDlyLTime, 0.4f, "2000.000000"},
                      ShownValue{kDlyRTime, 0.25f, "1250.000000"}, ShownValue{kModEnvSpeed, 1.0f, "   1000"},
                      ShownValue{kDlyLDen, 1.0f, "96"}, ShownValue{kModLfoInit, 1.0f, "n/a"},
                      ShownValue{kRvbType, 1.0f, "plate"}, ShownValue{kVcoOn, 1.0f, "on"}),
    [](const auto& info) { return test::parameterCaseName(info.param.index, info.param.value); });

TEST_F(LoadedEffect, StoredValuesFollowTheirQuantisation) {
    effect->setParameter(kModLfoInit, 1.0f);
    EXPECT_EQ(effect->getParameter(kModLfoInit), 0.0f);
    effect->setParameter(kDlyLDen, 1.0f);
    EXPECT_EQ(effect->getParameter(kDlyLDen), 1.0f);
    effect->setParameter(kModLfoDen, 1.0f);
    EXPECT_EQ(effect->getParameter(kModLfoDen), kMaxDenominatorValue);
    effect->setParameter(kDlyLTime, 0.0005f);
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLTime), 0.001f);
}

TEST_F(LoadedEffect, ProgramNamesRenamingAndRefusedNumbers) {
    EXPECT_EQ(effect->programNameIndexed(0), "Default");
    EXPECT_EQ(effect->programNameIndexed(12), "3 16 Feedback ");
    EXPECT_EQ(effect->programNameIndexed(60), "Piano Case");
    EXPECT_EQ(effect->programNameIndexed(61), "Init 62");
    EXPECT_EQ(effect->programNameIndexed(63), "Init 64");
    EXPECT_EQ(effect->programNameIndexed(64), std::nullopt);
    EXPECT_EQ(effect->programNameIndexed(-1), std::nullopt);
    EXPECT_EQ(effect->program(), 0);
    EXPECT_EQ(effect->programName(), "Default");

    effect->setProgram(64);
    EXPECT_EQ(effect->program(), 0);
    effect->setProgram(40);
    EXPECT_EQ(effect->programName(), "Dub Hit");
    effect->setProgramName("Init");
    EXPECT_EQ(effect->programName(), "Init 41");
    effect->setProgramName("A much longer name than fits");
    EXPECT_EQ(effect->programName(), "A much longer name than");
    EXPECT_TRUE(effect->automation().empty());
}

TEST_F(LoadedEffect, ProgramChangeKeepsEditsAndSkipsTheOtherDelayMode) {
    effect->setProgram(1);  // quarter notes at 120 BPM
    EXPECT_EQ(effect->parameterDisplay(kDlyLTime), "500.000000");
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLRange), 0.5f);
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLTime), 0.5f);
    effect->setParameter(kMainMix, 0.9f);

    effect->setProgram(21);  // time mode, 23 ms and 31 ms
    EXPECT_EQ(effect->parameterDisplay(kDlyLTime), "23.000000");
    EXPECT_EQ(effect->parameterDisplay(kDlyRTime), "31.000000");
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLDen), 3.0f / 13.0f);  // kept from program 1

    effect->setProgram(1);
    EXPECT_FLOAT_EQ(effect->getParameter(kMainMix), 0.9f);
    EXPECT_TRUE(effect->automation().empty());
}

TEST_F(LoadedEffect, CopyProgramTakesTheRecordNotTheEdits) {
    effect->setProgram(3);
    effect->setParameter(kMainMix, 0.9f);
    EXPECT_EQ(effect->dispatch(vst::effCopyProgram, 62), 1);
    EXPECT_EQ(effect->dispatch(vst::effCopyProgram, 64), 0);
    EXPECT_EQ(effect->programNameIndexed(62), "1 4 Feedback->C");
    effect->setProgram(62);
    EXPECT_FLOAT_EQ(effect->getParameter(kMainMix), 0.33f);
}

// Hosts read the parameters again on a display update; Ardour takes new
// values only as automation, so it is told the values a program changed.
struct ProgramHost {
    const char* product;
    bool valuesAsAutomation;
};

class ProgramChangeThroughHost : public LoadedEffect, public ::testing::WithParamInterface<ProgramHost> {
protected:
    vst::HostedEffect::Settings settings() const override {
        vst::HostedEffect::Settings s;
        s.productString = GetParam().product;
        return s;
    }
    std::vector<float> values() {
        std::vector<float> v;
        for (int32_t i = 0; i < kNumParams; ++i) v.push_back(effect->getParameter(i));
        return v;
    }
};

TEST_P(ProgramChangeThroughHost, TellsTheHostOnceProgramValuesChange) {
    effect->clearAutomation();
    const std::vector<float> before = values();
    effect->setProgram(9);
    EXPECT_EQ(effect->displayUpdates(), 1);
    const std::vector<float> after = values();
    std::vector<AutomateCall> changed;
    for (int32_t i = 0; i < kNumParams; ++i)
        if (after[i] != before[i]) changed.push_back({i, after[i]});
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(effect->automation(), GetParam().valuesAsAutomation ? changed : std::vector<AutomateCall>{});

    // The same program again changes no value: an update, no automation.
    effect->clearAutomation();
    effect->setProgram(9);
    EXPECT_EQ(effect->displayUpdates(), 2);
    EXPECT_TRUE(effect->automation().empty());

    // A refused number and a copy leave the current values alone.
    effect->setProgram(64);
    EXPECT_EQ(effect->dispatch(vst::effCopyProgram, 62), 1);
    effect->setProgramName("Renamed");
    EXPECT_EQ(effect->displayUpdates(), 2);
    EXPECT_TRUE(effect->automation().empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, ProgramChangeThroughHost,
                         ::testing::Values(ProgramHost{"", false}, ProgramHost{"SomeHost", false},
                                           ProgramHost{"Ardour", true}),
                         [](const ::testing::TestParamInfo<ProgramHost>& info) {
                             return *info.param.product ? std::string(info.param.product) : std::string("Unnamed");
                         });

TEST_F(LoadedEffect, CanDoAsksTheHost) {
    EXPECT_EQ(effect->canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(effect->canDo("sendVstMidiEvent"), 0);
    EXPECT_EQ(effect->canDo("bypass"), 0);
    effect->setCapabilities({});
    EXPECT_EQ(effect->canDo("receiveVstMidiEvent"), 0);
}

TEST_F(LoadedEffect, AutomatableParameters) {
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect->dispatch(vst::effCanBeAutomated, i), i == kDlyLink ? 0 : 1) << i;
}

vst::VstParameterProperties blankProperties() {
    vst::VstParameterProperties p;
    std::memset(&p, 0, sizeof p);
    return p;
}

TEST_F(LoadedEffect, ParameterPropertiesByKind) {
    auto p = blankProperties();
    std::memset(&p, 0x5a, sizeof p);
    const auto untouched = p;
    EXPECT_EQ(effect->dispatch(vst::effGetParameterProperties, kDlyLFb, 0, &p), 0);
    EXPECT_EQ(effect->dispatch(vst::effGetParameterProperties, kNumParams, 0, &p), 0);
    EXPECT_EQ(std::memcmp(&p, &untouched, sizeof p), 0);

    p = blankProperties();
    ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, kTempo, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.stepFloat, 0.005f);
    EXPECT_FLOAT_EQ(p.smallStepFloat, 0.001f);
    EXPECT_FLOAT_EQ(p.largeStepFloat, 0.005f);
    EXPECT_EQ(p.flags, vst::kVstParameterUsesFloatStep);

    p = blankProperties();
    ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, kDlyRTime, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.stepFloat, 0.0001f);
    EXPECT_FLOAT_EQ(p.largeStepFloat, 0.1f);

    p = blankProperties();
    ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, kModEnvSpeed, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.smallStepFloat, 1.0f / 900.0f);
    EXPECT_FLOAT_EQ(p.largeStepFloat, 1.0f / 90.0f);

    const std::pair<int32_t, int32_t> integerRanges[] = {{kDlyLDen, 13}, {kModLfoDen, 13}, {kModLfoWave, 5},
                                                         {kDlyRNum, 5},  {kFltMode, 3},    {kDlyLRange, 3}};
    for (const auto& [index, last] : integerRanges) {
        p = blankProperties();
        ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, index, 0, &p), 1) << index;
        EXPECT_EQ(p.minInteger, 1);
        EXPECT_EQ(p.maxInteger, last) << index;
        EXPECT_EQ(p.stepInteger, 1);
        EXPECT_EQ(p.flags, 0);
    }

    for (int32_t index : {kDlyLFbInv, kModLfoInit, kRvbMode, kMainBypass, kDlyLink}) {
        p = blankProperties();
        ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, index, 0, &p), 1) << index;
        EXPECT_EQ(p.minInteger, 0);
        EXPECT_EQ(p.maxInteger, 1);
        EXPECT_EQ(p.largeStepInteger, 1);
        EXPECT_EQ(p.flags, vst::kVstParameterIsSwitch | vst::kVstParameterUsesIntegerMinMax |
                               vst::kVstParameterUsesIntStep);
    }
}

// A host that hands over a record full of old bytes gets the same answer as
// one that cleared it: every label empty, nothing of the old bytes left.
TEST_F(LoadedEffect, ParameterPropertiesDoNotKeepWhatTheRecordHeld) {
    for (int32_t index = 0; index < kNumParams; ++index) {
        auto cleared = blankProperties();
        vst::VstParameterProperties used;
        std::memset(&used, 0x5a, sizeof used);
        const auto before = used;
        const intptr_t answer = effect->dispatch(vst::effGetParameterProperties, index, 0, &cleared);
        ASSERT_EQ(effect->dispatch(vst::effGetParameterProperties, index, 0, &used), answer) << index;
        if (answer == 0) {
            EXPECT_EQ(std::memcmp(&used, &before, sizeof used), 0) << index;
            continue;
        }
        EXPECT_EQ(std::memcmp(&used, &cleared, sizeof used), 0) << index;
        EXPECT_EQ(used.label[0], '\0') << index;
        EXPECT_EQ(used.shortLabel[0], '\0') << index;
        EXPECT_EQ(used.categoryLabel[0], '\0') << index;
        EXPECT_EQ(used.category, 0) << index;
    }
}

// Runs one block of silence so that smoothed values settle.
void settle(vst::HostedEffect& effect) {
    float silence[2][1] = {};
    float* io[2] = {silence[0], silence[1]};
    effect.processReplacing(io, io, 0);
}

struct TempoCase {
    double hostBpm;
    float tempo;
};

class HostTempo : public LoadedEffect, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(HostTempo, IsClampedIntoTheTempoParameter) {
    effect->setTempo(GetParam().hostBpm);
    effect->resume();
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), GetParam().tempo);
    effect->setParameter(kTempo, 0.6f);
    settle(*effect);
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), GetParam().tempo);
    EXPECT_TRUE(effect->automation().empty());
}

INSTANTIATE_TEST_SUITE_P(Bpm, HostTempo,
                         ::testing::Values(TempoCase{30.0, 0.0f}, TempoCase{300.0, 1.0f}, TempoCase{120.0, 0.35f},
                                           TempoCase{50.0, 0.0f}, TempoCase{250.0, 1.0f}),
                         [](const auto& info) { return test::numberName(info.param.hostBpm) + "Bpm"; });

TEST_F(LoadedEffect, TempoStaysWhenTheHostGivesNone) {
    effect->setParameter(kTempo, 0.6f);
    effect->resume();
    settle(*effect);
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), 0.6f);
    // A record with a song position but no valid tempo.
    effect->setSongPosition(8.0);
    settle(*effect);
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), 0.6f);
    // A tempo marked valid that is no number.
    effect->setTempo(std::nan(""));
    effect->setSongPosition(std::nan(""));
    settle(*effect);
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), 0.6f);
    EXPECT_GE(effect->timeRequests(), 4);
    EXPECT_TRUE(effect->wantsMidi());
}

TEST_F(LoadedEffect, NoteDelaysFollowTheHostTempo) {
    effect->setProgram(1);
    effect->setTempo(60.0);
    effect->resume();
    EXPECT_EQ(effect->parameterDisplay(kDlyLTime), "1000.000000");
    effect->setTempo(240.0);
    settle(*effect);
    EXPECT_EQ(effect->parameterDisplay(kDlyRTime), "250.000000");
}

// Values the effect derives from the host's tempo reach the host as
// automation at its idle calls; Ardour, which makes none while the editor
// is closed, hears them from the block that derived them.
struct TempoReportHost {
    const char* name;
    const char* product;
    bool fromBlocks;
};

class TempoReports : public LoadedEffect, public ::testing::WithParamInterface<TempoReportHost> {
protected:
    vst::HostedEffect::Settings settings() const override {
        vst::HostedEffect::Settings s;
        s.productString = GetParam().product;
        return s;
    }
    // The host's idle call where it has one, then what the host was told.
    std::vector<AutomateCall> told() {
        if (!GetParam().fromBlocks) {
            EXPECT_EQ(effect->automationFromBlocks(), 0);
            EXPECT_EQ(effect->idle(), 1);
        } else {
            EXPECT_EQ(effect->automationFromBlocks(), static_cast<int32_t>(effect->automation().size()));
        }
        std::vector<AutomateCall> calls = effect->automation();
        effect->clearAutomation();
        return calls;
    }
    // The effect's own value of each index, as the host must now hold it.
    std::vector<AutomateCall> current(std::vector<int32_t> indices) {
        std::vector<AutomateCall> calls;
        for (int32_t i : indices) calls.push_back({i, effect->getParameter(i)});
        return calls;
    }
};

TEST_P(TempoReports, TellTheHostWhatTheTempoChanged) {
    // Quarter notes on both lines: 500 ms at 120 BPM, in the 1000 ms range.
    effect->setProgram(1);
    effect->clearAutomation();  // what Ardour is told of the program
    effect->setTempo(90.0);
    effect->resume();
    EXPECT_EQ(effect->idleRequests(), 1);
    settle(*effect);
    // 90 BPM: Tempo (90 - 50) x 0.005; a quarter note lasts 666.7 ms, and
    // the range stays, so Range is not told again.
    const std::vector<AutomateCall> at90 = told();
    EXPECT_EQ(at90, current({kTempo, kDlyLTime, kDlyRTime}));
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), 0.2f);
    EXPECT_NEAR(effect->getParameter(kDlyLTime), 0.6667f, 0.0005f);

    // Told once: nothing is new at the next idle or block.
    settle(*effect);
    EXPECT_TRUE(told().empty());

    // 250 BPM: 240 ms, in the 1000 ms range again.
    effect->setTempo(250.0);
    settle(*effect);
    EXPECT_EQ(told(), current({kTempo, kDlyLTime, kDlyRTime}));
    EXPECT_FLOAT_EQ(effect->getParameter(kTempo), 1.0f);
    EXPECT_NEAR(effect->getParameter(kDlyRTime), 0.24f, 0.0005f);

    // 55 BPM: 1090.9 ms moves both lines into the 5000 ms range. Reports
    // come in index order.
    effect->setTempo(55.0);
    settle(*effect);
    EXPECT_EQ(told(), current({kTempo, kDlyLRange, kDlyRRange, kDlyLTime, kDlyRTime}));
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLRange), 1.0f);
    EXPECT_NEAR(effect->getParameter(kDlyLTime), 0.2182f, 0.0005f);
}

TEST_P(TempoReports, WhatTheHostSetIsNotToldBack) {
    effect->setProgram(1);
    effect->setTempo(120.0);
    effect->resume();
    settle(*effect);
    effect->clearAutomation();
    // The host's own writes, a stepped one kept as its step among them, and
    // a program change, whose values the host reads again or, in Ardour, is
    // told at once.
    effect->setParameter(kMainMix, 0.8f);
    effect->setParameter(kFltType, 0.4f);
    EXPECT_FLOAT_EQ(effect->getParameter(kFltType), 0.5f);
    effect->setProgram(3);
    effect->clearAutomation();
    settle(*effect);
    settle(*effect);
    EXPECT_TRUE(told().empty());
    // A half note the host sets lasts 1000 ms: the host hears of the time
    // that moves, not of the note value it set nor of the range that stays.
    effect->setProgram(1);
    effect->clearAutomation();
    effect->setParameter(kDlyLDen, 1.0f / 13.0f);
    settle(*effect);
    EXPECT_EQ(told(), current({kDlyLTime}));
    EXPECT_FLOAT_EQ(effect->getParameter(kDlyLTime), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TempoReports,
                         ::testing::Values(TempoReportHost{"Unnamed", "", false},
                                           TempoReportHost{"SomeHost", "SomeHost", false},
                                           TempoReportHost{"Ardour", "Ardour", true}),
                         [](const ::testing::TestParamInfo<TempoReportHost>& info) { return info.param.name; });

struct RateCase {
    float hostRate;
    int32_t echoAt;  // 100 ms at the rate the engine runs
};

class SampleRate : public LoadedEffect, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SampleRate, PlacesTheEchoAtTheRateTheEngineRuns) {
    effect->setParameter(kMainMix, 1.0f);
    effect->setParameter(kVcoOn, 0.0f);
    effect->setParameter(kDlyLRange, 0.0f);
    effect->setParameter(kDlyLTime, 1.0f);
    effect->setSampleRate(GetParam().hostRate);
    effect->setBlockSize(8192);
    effect->resume();
    settle(*effect);

    std::vector<float> left(8192, 0.0f), right(8192, 0.0f), outLeft(8192), outRight(8192);
    left[0] = 1.0f;
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    effect->processReplacing(in, out, 8192);
    for (int32_t i = 0; i < 8192; ++i) {
        EXPECT_NEAR(outLeft[i], i == GetParam().echoAt ? 1.0f : 0.0f, 1e-6f) << i;
        EXPECT_NEAR(outRight[i], 0.0f, 1e-6f) << i;
    }
    EXPECT_EQ(effect->parameterDisplay(kFltCutoff), "  16000");
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleRate,
                         ::testing::Values(RateCase{0.0f, 4410}, RateCase{44100.0f, 4410}, RateCase{48000.0f, 4800},
                                           RateCase{250000.0f, 4410}, RateCase{4000.0f, 4410}),
                         [](const auto& info) { return test::numberName(info.param.hostRate) + "Hz"; });

TEST_F(LoadedEffect, AccumulatingProcessAddsToTheOutput) {
    effect->setParameter(kMainBypass, 1.0f);
    effect->resume();
    std::vector<float> left(64, 0.25f), right(64, -0.5f), outLeft(64, 1.0f), outRight(64, 1.0f);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    effect->process(in, out, 64);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(outLeft[i], 1.25f);
        EXPECT_EQ(outRight[i], 0.5f);
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Every factory program, fed with decaying noise bursts, gives a bounded,
// audible result that differs from its input.
class FactorySound : public LoadedEffect, public ::testing::WithParamInterface<int32_t> {};

TEST_P(FactorySound, StaysBoundedAndAudible) {
    constexpr int32_t kRate = 44100, kFrames = 2 * kRate, kBlock = 512;
    effect->setSampleRate(kRate);
    effect->setTempo(120.0);
    effect->setProgram(GetParam());
    effect->resume();
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    uint32_t state = 1;
    for (int32_t i = 0; i < kFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        left[i] = right[i] = 0.5f * noise * std::exp(-static_cast<float>(i % kRate) / 2000.0f);
    }
    for (int32_t start = 0; start < kFrames; start += kBlock) {
        float* in[2] = {left.data() + start, right.data() + start};
        float* out[2] = {outLeft.data() + start, outRight.data() + start};
        effect->processReplacing(in, out, std::min(kBlock, kFrames - start));
    }
    float peak = 0.0f, difference = 0.0f;
    for (int32_t i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << i;
        peak = std::max({peak, std::fabs(outLeft[i]), std::fabs(outRight[i])});
        difference = std::max({difference, std::fabs(outLeft[i] - left[i]), std::fabs(outRight[i] - right[i])});
    }
    const std::string name = *effect->programNameIndexed(GetParam());
    EXPECT_LT(peak, 2.0f) << name;
    EXPECT_GT(peak, 0.05f) << name;
    EXPECT_GT(difference, 0.01f) << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, FactorySound, ::testing::Range(0, 61),
                         [](const auto& info) { return test::programCaseName(info.param); });

}  // namespace
}  // namespace corvane
