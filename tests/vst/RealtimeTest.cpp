// The effect's audio-thread calls allocate nothing. Built as a program of
// its own so that counting every allocation sees the effect's too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "CorvaneEffect.h"

namespace {

std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace corvane {
namespace {

vst::VstTimeInfo hostTime;

intptr_t VSTCALLBACK host(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterGetTime: return reinterpret_cast<intptr_t>(&hostTime);
        case vst::audioMasterCanDo: return 1;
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

    const long before = allocations.load();
    ASSERT_GT(before, 0) << "the count does not see the effect's buffers";
    for (int block = 0; block < 200; ++block) {
        effect.processEvents(&list.head);
        effect.processReplacing(in, out, 512);
        effect.process(in, out, 512);
        hostTime.tempo = 80.0 + block;
        hostTime.ppqPos += 0.25;
    }
    EXPECT_EQ(allocations.load(), before);
}

}  // namespace
}  // namespace corvane
