// run() allocates nothing and takes no lock: not on the first run after
// activation, not while every port changes, nor for host time and MIDI.
// Built as a program of its own so that counting every allocation sees the
// plug-in's too.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <mutex>
#include <vector>

#include "lv2/CorvanePlugin.h"
#include "tests/lv2/UridMap.h"
#include "tests/support/AudioThreadWatch.h"

namespace corvane::lv2 {
namespace {

TEST(PluginRealtime, RunAllocatesAndLocksNothing) {
    constexpr uint32_t kFrames = 512;
    UridMap map;
    const LV2_Feature* features[] = {map.feature(), nullptr};
    const long before = test::allocationsSoFar();
    CorvanePlugin plugin(48000.0, features);
    ASSERT_GT(test::allocationsSoFar(), before) << "the count does not see the plug-in's buffers";
    ASSERT_TRUE(plugin.ready());

    const ProgramBank bank;
    float controls[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) {
        controls[i] = portValue(i, bank.program(0).values[i]);
        plugin.connect(parameterPort(i), &controls[i]);
    }
    std::vector<float> in[2] = {std::vector<float>(kFrames, 0.2f), std::vector<float>(kFrames, -0.2f)};
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    float meters[2];
    for (uint32_t c = 0; c < 2; ++c) {
        plugin.connect(kAudioInLeft + c, in[c].data());
        plugin.connect(kAudioOutLeft + c, out[c].data());
        plugin.connect(kMeterLeft + c, &meters[c]);
    }
    alignas(8) uint8_t events[2048];
    plugin.connect(kEventsIn, events);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, map.map());
    const LV2_URID position = map(LV2_TIME__Position), bpm = map(LV2_TIME__beatsPerMinute);
    const LV2_URID speed = map(LV2_TIME__speed), beat = map(LV2_TIME__beat), midi = map(LV2_MIDI__MidiEvent);

    if (test::locksAreCounted()) {
        {
            test::AudioThreadScope audioThread;
            std::mutex probe;
            std::lock_guard<std::mutex> lock(probe);
        }
        ASSERT_EQ(test::audioThreadLocks(), 1) << "the count does not see locks";
    }
    test::resetAudioThreadCounts();

    for (int32_t block = 0; block < 300; ++block) {
        if (block % 100 == 0) plugin.activate();
        // Every third block a program's values arrive at once.
        if (block % 3 == 0) {
            const OrvoProgram& program = bank.program(block / 3 % kNumPrograms);
            for (int32_t i = 0; i < kNumParams; ++i) controls[i] = portValue(i, program.values[i]);
        }
        lv2_atom_forge_set_buffer(&forge, events, sizeof events);
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        lv2_atom_forge_frame_time(&forge, block % 7 * 10);
        lv2_atom_forge_object(&forge, &object, 0, position);
        lv2_atom_forge_key(&forge, bpm);
        lv2_atom_forge_float(&forge, 60.0f + static_cast<float>(block % 150));
        lv2_atom_forge_key(&forge, speed);
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, beat);
        lv2_atom_forge_double(&forge, block * 0.5);
        lv2_atom_forge_pop(&forge, &object);
        const uint8_t controller[3] = {0xB0, static_cast<uint8_t>(20 + block % 40), static_cast<uint8_t>(block % 128)};
        lv2_atom_forge_frame_time(&forge, 300);
        lv2_atom_forge_atom(&forge, 3, midi);
        lv2_atom_forge_write(&forge, controller, 3);
        lv2_atom_forge_pop(&forge, &sequence);

        test::AudioThreadScope audioThread;
        plugin.run(kFrames);
    }
    EXPECT_EQ(test::audioThreadAllocations(), 0);
    EXPECT_EQ(test::audioThreadLocks(), 0);
}

}  // namespace
}  // namespace corvane::lv2
