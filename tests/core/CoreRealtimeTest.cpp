// The interface channel while a host's threads run at once: blocks render on
// one thread, automation writes on another, the interface reads on a third.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/CorvaneCore.h"

namespace corvane {
namespace {

constexpr uint64_t bit(int32_t index) { return uint64_t{1} << index; }

// Every parameter the automation writes once, the audio thread's one tempo
// change and the engine's own writes after it reach the interface's two
// readers of change flags, and the peaks reach each reader.
TEST(CoreConcurrency, ChangeFlagsSeeEveryWriteWhileBlocksRender) {
    CorvaneCore core;
    core.start();
    core.setParameter(kDlyLMode, 1.0f);  // the tempo then sets the left range and time
    core.resume(44100.0f, 64);
    core.takeChangedParameters(ChangeReader::Editor);
    core.takeChangedParameters(ChangeReader::Host);
    const std::vector<int32_t> written = {kMainMix, kDlyRFb, kFltCutoff, kModLfoRate, kRvbAmt, kVcoMod, kDrvOn};
    std::atomic<bool> rendering{true};

    std::thread audio([&] {
        std::vector<float> in(128, 0.25f), outLeft(128), outRight(128);
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {outLeft.data(), outRight.data()};
        for (int32_t block = 0; block < 2000; ++block) {
            HostTime time;
            time.hasTempo = block == 1000;  // the host's tempo arrives once
            time.tempoBpm = 97.0f;
            core.processReplacing(ins, outs, 128, time);
        }
        rendering = false;
    });
    std::thread automation([&] {
        for (int32_t index : written) {
            core.setParameter(index, 0.3f);
            std::this_thread::yield();
        }
    });

    uint64_t seen = 0, hostSeen = 0;
    float left = 0.0f, right = 0.0f, editorPeak = 0.0f, hostPeak = 0.0f;
    while (rendering) {
        seen |= core.takeChangedParameters(ChangeReader::Editor);
        hostSeen |= core.takeChangedParameters(ChangeReader::Host);
        core.takeInputPeaks(PeakReader::Editor, left, right);
        editorPeak = std::max(editorPeak, left);
        std::this_thread::yield();
    }
    audio.join();
    automation.join();
    seen |= core.takeChangedParameters(ChangeReader::Editor);
    hostSeen |= core.takeChangedParameters(ChangeReader::Host);
    core.takeInputPeaks(PeakReader::Editor, left, right);
    editorPeak = std::max(editorPeak, left);
    core.takeInputPeaks(PeakReader::Host, hostPeak, right);

    uint64_t expected = bit(kTempo) | bit(kDlyLRange) | bit(kDlyLTime);
    for (int32_t index : written) expected |= bit(index);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(hostSeen, expected);
    EXPECT_EQ(editorPeak, 0.25f);
    EXPECT_EQ(hostPeak, 0.25f);
}

}  // namespace
}  // namespace corvane
