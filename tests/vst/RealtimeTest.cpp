// The effect's audio-thread calls allocate nothing and take no lock, also
// while the editor opens, idles and closes on another thread. Built as a
// program of its own so that counting every allocation sees the effect's too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/AudioThreadWatch.h"
#include "vst/CorvaneEffect.h"

namespace corvane {
namespace {

using test::AudioThreadScope;

vst::VstTimeInfo hostTime;
const char* hostProduct = "";
std::atomic<long> automateCalls{0};

intptr_t VSTCALLBACK host(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterGetTime: return reinterpret_cast<intptr_t>(&hostTime);
        case vst::audioMasterCanDo: return 1;
        case vst::audioMasterGetProductString:
            std::strcpy(static_cast<char*>(ptr), hostProduct);
            return 1;
        case vst::audioMasterAutomate: automateCalls.fetch_add(1, std::memory_order_relaxed); return 0;
        default: return 0;
    }
}

TEST(EffectRealtime, BlocksAndControllersAllocateNothing) {
    hostTime.tempo = 133.0;
    hostTime.ppqPos = 3.5;
    hostTime.flags = vst::kVstTempoValid | vst::kVstPpqPosValid;
    CorvaneEffect effect(host);
    effect.setProgram(20);
    effect.resume();

    std::vector<float> left(512, 0.1f), right(512, -0.1f), outLeft(512), outRight(512);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    vst::VstMidiEvent controls[3] = {};
    const char messages[3][3] = {{char(0xB0), 23, 100}, {char(0xB1), 60, 5}, {char(0xB0), 78, 64}};
    for (int i = 0; i < 3; ++i) {
        controls[i].type = vst::kVstMidiType;
        controls[i].byteSize = sizeof controls[i];
        for (int b = 0; b < 3; ++b) controls[i].midiData[b] = messages[i][b];
    }
    struct {
        vst::VstEvents head;
        vst::VstEvent* more[1];
    } list{};
    list.head.numEvents = 3;
    vst::VstEvent** slots = list.head.events;
    for (int i = 0; i < 3; ++i) slots[i] = reinterpret_cast<vst::VstEvent*>(&controls[i]);

    const long before = test::allocationsSoFar();
    ASSERT_GT(before, 0) << "the count does not see the effect's buffers";
    for (int block = 0; block < 200; ++block) {
        effect.processEvents(&list.head);
        effect.processReplacing(in, out, 512);
        effect.process(in, out, 512);
        hostTime.tempo = 80.0 + block;
        hostTime.ppqPos += 0.25;
    }
    EXPECT_EQ(test::allocationsSoFar(), before);
}

// A window that shows nothing: the editor runs as under a host.
class QuietWindow : public gui::Window {
public:
    void handleEvents() override {}
    void present() override {}
};

std::unique_ptr<gui::Window> quietWindows(void*, gui::Frame&) { return std::make_unique<QuietWindow>(); }

TEST(EffectRealtime, EditorOnTheInterfaceThreadAddsNothingToTheAudioThread) {
    hostTime.tempo = 120.0;
    hostTime.flags = vst::kVstTempoValid;
    CorvaneEffect effect(host, quietWindows);
    effect.resume();
    vst::AEffect* record = effect.getAeffect();
    ASSERT_TRUE(record->flags & vst::effFlagsHasEditor);

    std::atomic<bool> rendering{true};
    std::atomic<long> opens{0};
    std::thread interface([&] {
        int parent = 0;
        for (int round = 0; rendering.load(); ++round) {
            record->dispatcher(record, vst::effEditOpen, 0, 0, &parent, 0.0f);
            for (int i = 0; i < 10; ++i) {
                effect.setParameter(i * 5 % kNumParams, static_cast<float>((round + i) % 7) / 6.0f);
                record->dispatcher(record, vst::effEditIdle, 0, 0, nullptr, 0.0f);
            }
            record->dispatcher(record, vst::effEditClose, 0, 0, nullptr, 0.0f);
            opens.fetch_add(1);
        }
    });

    std::vector<float> left(256, 0.3f), right(256, -0.3f), outLeft(256), outRight(256);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    test::resetAudioThreadCounts();
    {
        AudioThreadScope audioThread;
        if (test::locksAreCounted()) {
            {
                std::mutex probe;
                std::lock_guard<std::mutex> lock(probe);
            }
            ASSERT_EQ(test::audioThreadLocks(), 1) << "the count does not see locks";
            test::resetAudioThreadCounts();
        }
        // Tempo changes make the audio thread set parameters, and so raise
        // the editor's change flags, itself.
        for (int block = 0; block < 3000 || opens.load() < 20; ++block) {
            hostTime.tempo = 60.0 + block % 150;
            effect.processReplacing(in, out, 256);
        }
    }
    rendering = false;
    interface.join();
    EXPECT_EQ(test::audioThreadAllocations(), 0);
    EXPECT_EQ(test::audioThreadLocks(), 0);
}

// Ardour makes no idle call while the editor is closed: the values the host
// tempo derives are reported from the block, still without allocating or
// locking.
TEST(EffectRealtime, ReportsFromTheAudioThreadAllocateAndLockNothing) {
    hostProduct = "Ardour";
    hostTime.tempo = 120.0;
    hostTime.flags = vst::kVstTempoValid;
    CorvaneEffect effect(host);
    effect.setProgram(1);  // note values on both lines
    effect.resume();
    std::vector<float> left(128, 0.2f), right(128, -0.2f), outLeft(128), outRight(128);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    automateCalls = 0;
    test::resetAudioThreadCounts();
    {
        AudioThreadScope audioThread;
        for (int block = 0; block < 300; ++block) {
            hostTime.tempo = 60.0 + block % 100;
            effect.processReplacing(in, out, 128);
        }
    }
    hostProduct = "";
    // Every block brings a new tempo: Tempo and both times each time.
    EXPECT_EQ(automateCalls.load(), 3 * 300);
    EXPECT_EQ(test::audioThreadAllocations(), 0);
    EXPECT_EQ(test::audioThreadLocks(), 0);
}

}  // namespace
}  // namespace corvane
