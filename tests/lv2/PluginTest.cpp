// The plug-in as a host drives it through its ports and event input.
#include "CorvanePlugin.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Programs.h"
#include "UridMap.h"

namespace corvane::lv2 {
namespace {

constexpr uint32_t kFrames = 256;

class PluginHost : public ::testing::Test {
protected:
    void plugIn(bool withMap) {
        const LV2_Feature* features[] = {map_.feature(), nullptr};
        plugin_ = std::make_unique<CorvanePlugin>(44100.0, withMap ? features : nullptr);
        ASSERT_TRUE(plugin_->ready());
        const ProgramBank bank;
        for (int32_t i = 0; i < kNumParams; ++i) {
            controls_[i] = portValue(i, bank.program(0).values[i]);
            plugin_->connect(parameterPort(i), &controls_[i]);
        }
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
    float tempo() const { return plugin_->core().engine().tempoBpm(); }

    UridMap map_;
    std::unique_ptr<CorvanePlugin> plugin_;
    float controls_[kNumParams] = {};
    std::vector<float> in_[2], out_[2];
    float meters_[2] = {-1.0f, -1.0f};
    alignas(8) uint8_t events_[4096] = {};
    LV2_Atom_Forge forge_;
    LV2_Atom_Forge_Frame sequence_;
};

TEST_F(PluginHost, TakesTheHostsTempoWhileTheTransportStandsAndKeepsIt) {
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

TEST_F(PluginHost, RunsAtItsOwnTempoWithoutAMap) {
    plugIn(false);
    addPosition(0, 150.0f, 1.0f);
    addMidi(0, {0xB0, 21, 127});
    controls_[kTempo] = 100.0f;
    run();
    EXPECT_EQ(tempo(), 100.0f);
    EXPECT_EQ(parameter(kMainMix), 0.5f);
}

TEST_F(PluginHost, SkipsEventsItDoesNotKnow) {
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

TEST_F(PluginHost, ControllersMoveTheirParametersAndLinkedPartners) {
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

TEST_F(PluginHost, PortValuesThatAreNotNumbersChangeNothing) {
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

TEST_F(PluginHost, EnabledPortIsTheBypassTurnedRound) {
    plugIn(true);
    run();
    EXPECT_EQ(parameter(kMainBypass), 0.0f);
    controls_[kMainBypass] = 0.0f;
    run();
    EXPECT_EQ(parameter(kMainBypass), 1.0f);
}

// A line in note mode takes its time from the tempo; the time port it had
// in time mode, or was given meanwhile, comes back with time mode.
TEST_F(PluginHost, ALineTakesTheValuesOfTheModeItIsIn) {
    plugIn(true);
    controls_[kDlyLRange] = 1000.0f;
    controls_[kDlyLTime] = 30.0f;
    run();
    EXPECT_FLOAT_EQ(plugin_->core().engine().delayTimeMs(0), 300.0f);
    controls_[kDlyLMode] = 1.0f;
    controls_[kDlyLDen] = 8.0f;
    controls_[kDlyLTime] = 70.0f;
    run();
    // 1/8 at 120 BPM.
    EXPECT_FLOAT_EQ(plugin_->core().engine().delayTimeMs(0), 250.0f);
    controls_[kDlyLMode] = 0.0f;
    run();
    EXPECT_FLOAT_EQ(plugin_->core().engine().delayTimeMs(0), 700.0f);
}

TEST_F(PluginHost, LeavesUnconnectedAudioAlone) {
    plugIn(true);
    plugin_->connect(kAudioOutRight, nullptr);
    for (float& x : out_[0]) x = 7.0f;
    run();
    for (float x : out_[0]) ASSERT_EQ(x, 7.0f);
}

TEST_F(PluginHost, MetersShowTheInputsPeaks) {
    plugIn(true);
    for (uint32_t k = 0; k < kFrames; ++k) {
        in_[0][k] = 0.25f;
        in_[1][k] = -0.5f;
    }
    // The meter sees each sample as late as the output latency.
    for (int32_t runs = 0; runs * kFrames <= static_cast<uint32_t>(DelayEngine::kDefaultLatency); ++runs) run();
    EXPECT_EQ(meters_[0], 0.25f);
    EXPECT_EQ(meters_[1], 0.5f);
}

}  // namespace
}  // namespace corvane::lv2
