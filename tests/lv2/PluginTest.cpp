// The plug-in as a host drives it through its ports and event input.
#include "lv2/CorvanePlugin.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/state/state.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/Identity.h"
#include "params/Programs.h"
#include "params/Quantities.h"
#include "tests/lv2/UridMap.h"

namespace corvane::lv2 {
namespace {

constexpr uint32_t kFrames = 256;

// Where a host keeps the control ports' values: side by side in port order,
// as Ardour does, or each in a record of its own, as jalv does.
struct Layout {
    const char* name;
    size_t stride;  // floats from one port's value to the next one's
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout kLayouts[] = {{"SideBySide", 1}, {"InRecords", 8}};

class ControlValues {
public:
    explicit ControlValues(size_t stride) : stride_(stride), values_(kNumParams * stride, 0.0f) {}
    float& operator[](int32_t index) { return values_[static_cast<size_t>(index) * stride_]; }

private:
    size_t stride_;
    std::vector<float> values_;
};

void connectDefaultProgram(CorvanePlugin& plugin, ControlValues& controls) {
    const ProgramBank bank;
    for (int32_t i = 0; i < kNumParams; ++i) {
        controls[i] = portValue(i, bank.program(0).values[i]);
        plugin.connect(parameterPort(i), &controls[i]);
    }
}

class PluginHost : public ::testing::TestWithParam<Layout> {
protected:
    void plugIn(bool withMap) {
        const LV2_Feature* features[] = {map_.feature(), nullptr};
        plugin_ = std::make_unique<CorvanePlugin>(44100.0, withMap ? features : nullptr);
        ASSERT_TRUE(plugin_->ready());
        connectDefaultProgram(*plugin_, controls_);
        for (int32_t c = 0; c < 2; ++c) {
            in_[c].assign(kFrames, 0.0f);
            out_[c].assign(kFrames, 0.0f);
            plugin_->connect(kAudioInLeft + c, in_[c].data());
            plugin_->connect(kAudioOutLeft + c, out_[c].data());
            plugin_->connect(kMeterLeft + c, &meters_[c]);
        }
        plugin_->connect(kEventsIn, events_);
        plugin_->activate();
        startEvents();
    }

    // An empty sequence, to which events are added in time order.
    void startEvents() {
        lv2_atom_forge_init(&forge_, map_.map());
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(events_), sizeof events_);
        lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
    }

    void addPosition(int64_t frame, float bpm, float speed) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_object(&forge_, &object, 0, map_(LV2_TIME__Position));
        lv2_atom_forge_key(&forge_, map_(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge_, bpm);
        lv2_atom_forge_key(&forge_, map_(LV2_TIME__speed));
        lv2_atom_forge_float(&forge_, speed);
        lv2_atom_forge_key(&forge_, map_(LV2_TIME__beat));
        lv2_atom_forge_double(&forge_, 8.0);
        lv2_atom_forge_pop(&forge_, &object);
    }

    void addMidi(int64_t frame, std::vector<uint8_t> bytes) {
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(bytes.size()), map_(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge_, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    void run() {
        plugin_->run(kFrames);
        startEvents();
    }

    float parameter(int32_t index) const { return plugin_->core().getParameter(index); }
    float tempo() const { return tempoBpm(parameter(kTempo)); }
    // The left line's delay as its range and time give it.
    float leftDelayMs() const {
        return delayRangeMs(clampedStep(kDlyLRange, parameter(kDlyLRange))) * parameter(kDlyLTime);
    }

    UridMap map_;
    std::unique_ptr<CorvanePlugin> plugin_;
    ControlValues controls_{GetParam().stride};
    std::vector<float> in_[2], out_[2];
    float meters_[2] = {-1.0f, -1.0f};
    alignas(8) uint8_t events_[4096] = {};
    LV2_Atom_Forge forge_;
    LV2_Atom_Forge_Frame sequence_;
};

TEST_P(PluginHost, TakesTheHostsTempoWhileTheTransportStandsAndKeepsIt) {
    plugIn(true);
    addPosition(0, 150.0f, 0.0f);
    run();
    EXPECT_EQ(tempo(), 150.0f);
    // Later runs bring no position; the host's tempo still wins over the port.
    controls_[kTempo] = 60.0f;
    run();
    EXPECT_EQ(tempo(), 150.0f);
    addPosition(100, 90.0f, 1.0f);
    run();
    EXPECT_EQ(tempo(), 90.0f);
}

TEST_P(PluginHost, RunsAtItsOwnTempoWithoutAMap) {
    plugIn(false);
    addPosition(0, 150.0f, 1.0f);
    addMidi(0, {0xB0, 21, 127});
    controls_[kTempo] = 100.0f;
    run();
    EXPECT_EQ(tempo(), 100.0f);
    EXPECT_EQ(parameter(kMainMix), 0.5f);
}

TEST_P(PluginHost, SkipsEventsItDoesNotKnow) {
    plugIn(true);
    controls_[kTempo] = 100.0f;
    lv2_atom_forge_frame_time(&forge_, 0);
    lv2_atom_forge_int(&forge_, 7);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge_, 10);
    lv2_atom_forge_object(&forge_, &object, 0, map_("urn:corvane:test#Unknown"));
    lv2_atom_forge_key(&forge_, map_(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, 150.0f);
    lv2_atom_forge_pop(&forge_, &object);
    // A position whose tempo is not a number, and a key nobody mapped.
    lv2_atom_forge_frame_time(&forge_, 20);
    lv2_atom_forge_object(&forge_, &object, 0, map_(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, map_(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_string(&forge_, "fast", 4);
    lv2_atom_forge_key(&forge_, 99999);
    lv2_atom_forge_float(&forge_, 1.0f);
    lv2_atom_forge_pop(&forge_, &object);
    addMidi(30, {0xB0, 21});        // cut short
    addMidi(40, {0xB0, 0x95, 0x10});  // not a data byte
    addMidi(50, {0x90, 21, 127});   // a note, not a controller
    addMidi(60, {0xB0, 14, 127});   // a controller with no parameter
    run();
    EXPECT_EQ(tempo(), 100.0f);
    EXPECT_EQ(parameter(kMainMix), 0.5f);
    for (const auto& channel : out_)
        for (float x : channel) ASSERT_TRUE(std::isfinite(x));
}

TEST_P(PluginHost, IgnoresABufferThatIsNoSequence) {
    plugIn(true);
    addPosition(0, 150.0f, 1.0f);
    lv2_atom_forge_pop(&forge_, &sequence_);
    reinterpret_cast<LV2_Atom*>(events_)->type = map_(LV2_ATOM__Chunk);
    run();
    EXPECT_EQ(tempo(), 120.0f);
}

TEST_P(PluginHost, ControllersMoveTheirParametersAndLinkedPartners) {
    plugIn(true);
    addMidi(0, {0xB0, 21, 127});
    addMidi(5, {0xB0, 23, 64});
    addMidi(9, {0xB5, 45, 2});  // any channel; a list parameter takes the step number
    run();
    EXPECT_EQ(parameter(kMainMix), 1.0f);
    EXPECT_EQ(parameter(kDlyLFb), 64.0f / 127.0f);
    EXPECT_EQ(parameter(kDlyRFb), 64.0f / 127.0f);
    EXPECT_EQ(parameter(kFltType), 1.0f);
}

TEST_P(PluginHost, PortValuesThatAreNotNumbersChangeNothing) {
    plugIn(true);
    run();
    const float before = parameter(kMainMix);
    controls_[kMainMix] = NAN;
    controls_[kTempo] = INFINITY;
    run();
    EXPECT_EQ(parameter(kMainMix), before);
    EXPECT_EQ(tempo(), 120.0f);
    controls_[kTempo] = 1000.0f;
    run();
    EXPECT_EQ(tempo(), 250.0f);
}

TEST_P(PluginHost, EnabledPortIsTheBypassTurnedRound) {
    plugIn(true);
    run();
    EXPECT_EQ(parameter(kMainBypass), 0.0f);
    controls_[kMainBypass] = 0.0f;
    run();
    EXPECT_EQ(parameter(kMainBypass), 1.0f);
}

// A line in note mode takes its time from the tempo; the time port it had
// in time mode, or was given meanwhile, comes back with time mode.
TEST_P(PluginHost, ALineTakesTheValuesOfTheModeItIsIn) {
    plugIn(true);
    controls_[kDlyLRange] = 1000.0f;
    controls_[kDlyLTime] = 30.0f;
    run();
    EXPECT_FLOAT_EQ(leftDelayMs(), 300.0f);
    controls_[kDlyLMode] = 1.0f;
    controls_[kDlyLDen] = 8.0f;
    controls_[kDlyLTime] = 70.0f;
    run();
    // 1/8 at 120 BPM.
    EXPECT_FLOAT_EQ(leftDelayMs(), 250.0f);
    controls_[kDlyLMode] = 0.0f;
    run();
    EXPECT_FLOAT_EQ(leftDelayMs(), 700.0f);
}

// A line whose mode a controller turns takes the port values of that mode,
// those given meanwhile included, at the next run, whether or not a port
// moved since.
TEST_P(PluginHost, AModeAControllerTurnsTakesThePortsOfThatMode) {
    plugIn(true);
    controls_[kDlyLRange] = 1000.0f;
    controls_[kDlyLTime] = 30.0f;
    controls_[kDlyLDen] = 8.0f;
    run();
    EXPECT_FLOAT_EQ(leftDelayMs(), 300.0f);
    addMidi(0, {0xB0, 56, 127});
    run();
    run();
    EXPECT_FLOAT_EQ(leftDelayMs(), 250.0f);  // 1/8 at 120 BPM
    controls_[kDlyLTime] = 70.0f;
    addMidi(0, {0xB0, 56, 0});
    run();
    run();
    EXPECT_FLOAT_EQ(leftDelayMs(), 700.0f);
}

// The same samples as a host that keeps the values side by side, while
// values change, a mode turns and a port moves to another place and back.
TEST_P(PluginHost, RendersAsAHostWithTheValuesSideBySide) {
    plugIn(true);
    const LV2_Feature* features[] = {map_.feature(), nullptr};
    CorvanePlugin plain(44100.0, features);
    ControlValues plainControls(1);
    connectDefaultProgram(plain, plainControls);
    std::vector<float> plainOut[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (int32_t c = 0; c < 2; ++c) {
        plain.connect(kAudioInLeft + c, in_[c].data());
        plain.connect(kAudioOutLeft + c, plainOut[c].data());
    }
    plain.activate();
    float elsewhere = 0.0f;
    const auto set = [&](int32_t index, float value) {
        controls_[index] = value;
        plainControls[index] = value;
    };
    const std::vector<std::function<void()>> steps = {
        [] {},
        [&] {
            set(kMainMix, 80.0f);
            set(kDlyLFb, portValue(kDlyLFb, 0.7f));
        },
        [&] {
            set(kDlyLMode, 1.0f);
            set(kDlyLDen, 8.0f);
        },
        [&] {
            elsewhere = 30.0f;
            plainControls[kMainMix] = 30.0f;
            plugin_->connect(parameterPort(kMainMix), &elsewhere);
        },
        [&] {
            controls_[kMainMix] = 30.0f;
            plugin_->connect(parameterPort(kMainMix), &controls_[kMainMix]);
        },
        [&] {
            set(kRvbOn, 1.0f);
            set(kFltOn, 1.0f);
        },
        [] {},
    };
    uint32_t noise = 1;
    for (size_t step = 0; step < steps.size(); ++step) {
        steps[step]();
        for (auto& channel : in_)
            for (float& x : channel) {
                noise = noise * 1664525u + 1013904223u;
                x = static_cast<float>(static_cast<int32_t>(noise)) * 0x1p-32f;
            }
        run();
        plain.run(kFrames);
        for (int32_t c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(out_[c].data(), plainOut[c].data(), kFrames * sizeof(float)), 0)
                << "run " << step << ", channel " << c;
    }
}

TEST_P(PluginHost, LeavesUnconnectedAudioAlone) {
    plugIn(true);
    plugin_->connect(kAudioOutRight, nullptr);
    for (float& x : out_[0]) x = 7.0f;
    run();
    for (float x : out_[0]) ASSERT_EQ(x, 7.0f);
}

TEST_P(PluginHost, AControlPortTheHostDisconnectsHoldsItsDefault) {
    plugIn(true);
    controls_[kMainMix] = 80.0f;
    run();
    EXPECT_EQ(parameter(kMainMix), 0.8f);
    plugin_->connect(parameterPort(kMainMix), nullptr);
    run();
    EXPECT_EQ(parameter(kMainMix), 0.5f);
}

TEST_P(PluginHost, MetersShowTheInputsPeaks) {
    plugIn(true);
    for (uint32_t k = 0; k < kFrames; ++k) {
        in_[0][k] = 0.25f;
        in_[1][k] = -0.5f;
    }
    // The meter sees each sample as late as the output latency, and the ports
    // show its readings about 30 times a second.
    for (int32_t runs = 0; runs < 12; ++runs) run();
    EXPECT_EQ(meters_[0], 0.25f);
    EXPECT_EQ(meters_[1], 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PluginHost, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// A state as a host hands it back: each property's value and type.
struct StoredProperty {
    int32_t value;
    const char* type;  // a URI
    uint32_t size = sizeof(int32_t);
};

struct RestoreCase {
    const char* name;
    std::map<std::string, StoredProperty> properties;
    LV2_State_Status status;
    int32_t program;  // after the restore, from 3 before it
};

class StateRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(StateRestore, TakesOnlyAStateOfItsOwnVersion) {
    UridMap map;
    const LV2_Feature* features[] = {map.feature(), nullptr};
    CorvanePlugin plugin(44100.0, features);
    struct Host {
        UridMap& map;
        std::map<LV2_URID, std::pair<std::vector<uint8_t>, LV2_URID>> stored;
    } host{map, {}};
    const auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                          uint32_t) {
        auto* h = static_cast<Host*>(handle);
        const auto* bytes = static_cast<const uint8_t*>(value);
        h->stored[key] = {std::vector<uint8_t>(bytes, bytes + size), type};
        return LV2_STATE_SUCCESS;
    };
    const auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags) -> const void* {
        auto* h = static_cast<Host*>(handle);
        const auto found = h->stored.find(key);
        if (found == h->stored.end()) return nullptr;
        *size = found->second.first.size();
        *type = found->second.second;
        *flags = LV2_STATE_IS_POD;
        return found->second.first.data();
    };
    // Program 3 first, as a preset of the bank gives it.
    const int32_t three[2] = {kFormatVersion, 3};
    host.stored[map(kFormatVersionUri)] = {std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&three[0]),
                                                                reinterpret_cast<const uint8_t*>(&three[1])),
                                           map(LV2_ATOM__Int)};
    host.stored[map(kProgramUri)] = {std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&three[1]),
                                                          reinterpret_cast<const uint8_t*>(&three[2])),
                                     map(LV2_ATOM__Int)};
    ASSERT_EQ(plugin.restore(retrieve, &host), LV2_STATE_SUCCESS);
    ASSERT_EQ(plugin.program(), 3);

    host.stored.clear();
    for (const auto& [uri, property] : GetParam().properties) {
        std::vector<uint8_t> bytes(property.size);
        std::memcpy(bytes.data(), &property.value, std::min<size_t>(property.size, sizeof property.value));
        host.stored[map(uri.c_str())] = {bytes, map(property.type)};
    }
    EXPECT_EQ(plugin.restore(retrieve, &host), GetParam().status);
    EXPECT_EQ(plugin.program(), GetParam().program);

    // What it saves is what it holds, and restores as it was.
    host.stored.clear();
    ASSERT_EQ(plugin.save(store, &host), LV2_STATE_SUCCESS);
    CorvanePlugin other(44100.0, features);
    EXPECT_EQ(other.restore(retrieve, &host), LV2_STATE_SUCCESS);
    EXPECT_EQ(other.program(), GetParam().program);
}

const std::string kVersion = kFormatVersionUri, kProgram = kProgramUri;
INSTANTIATE_TEST_SUITE_P(
    States, StateRestore,
    ::testing::Values(
        RestoreCase{"OwnVersion", {{kVersion, {kFormatVersion, LV2_ATOM__Int}}, {kProgram, {17, LV2_ATOM__Int}}},
                    LV2_STATE_SUCCESS, 17},
        RestoreCase{"LaterVersion", {{kVersion, {kFormatVersion + 1, LV2_ATOM__Int}}, {kProgram, {17, LV2_ATOM__Int}}},
                    LV2_STATE_ERR_UNKNOWN, 3},
        RestoreCase{"NoVersion", {{kProgram, {17, LV2_ATOM__Int}}}, LV2_STATE_ERR_NO_PROPERTY, 3},
        RestoreCase{"VersionAsFloat", {{kVersion, {kFormatVersion, LV2_ATOM__Float}}, {kProgram, {17, LV2_ATOM__Int}}},
                    LV2_STATE_ERR_BAD_TYPE, 3},
        RestoreCase{"ProgramCutShort",
                    {{kVersion, {kFormatVersion, LV2_ATOM__Int}}, {kProgram, {17, LV2_ATOM__Int, 2}}},
                    LV2_STATE_ERR_BAD_TYPE, 3},
        RestoreCase{"ProgramPastTheBank",
                    {{kVersion, {kFormatVersion, LV2_ATOM__Int}}, {kProgram, {kNumPrograms, LV2_ATOM__Int}}},
                    LV2_STATE_ERR_UNKNOWN, 3},
        RestoreCase{"NegativeProgram", {{kVersion, {kFormatVersion, LV2_ATOM__Int}}, {kProgram, {-1, LV2_ATOM__Int}}},
                    LV2_STATE_ERR_UNKNOWN, 3}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST(StateWithoutMap, IsRefusedAsAMissingFeature) {
    CorvanePlugin plugin(44100.0, nullptr);
    const auto store = [](LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) {
        return LV2_STATE_SUCCESS;
    };
    const auto retrieve = [](LV2_State_Handle, uint32_t, size_t*, uint32_t*, uint32_t*) -> const void* {
        return nullptr;
    };
    EXPECT_EQ(plugin.save(store, nullptr), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(plugin.restore(retrieve, nullptr), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(plugin.program(), 0);
}

}  // namespace
}  // namespace corvane::lv2
