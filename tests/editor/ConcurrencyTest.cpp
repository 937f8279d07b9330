// The editor open on its thread while the host automates parameters on
// another and blocks render with tempo changes on a third: run under the
// thread sanitizer, which must find no race.
#include <atomic>
#include <thread>

#include "tests/editor/EditorFixture.h"

namespace corvane::test {
namespace {

using ConcurrencyEditor = EditorFixture;

TEST_F(ConcurrencyEditor, EditorIdlesWhileParametersChangeOnOtherThreads) {
    std::atomic<bool> running{true};
    std::thread automation([&] {
        for (int i = 0; running.load(); ++i) {
            effect.setParameter(i % kNumParams, static_cast<float>(i % 11) / 10.0f);
            std::this_thread::yield();
        }
    });
    std::thread audio([&] {
        std::vector<float> in(128, 0.25f), out(128);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        while (running.load()) effect.processReplacing(ins, outs, 128);
    });
    const gui::Point knob = centre(kMainMix);
    for (int i = 0; i < 2000; ++i) {
        if (i % 50 == 0) frame().mouseDown(knob, gui::kLButton);
        frame().mouseMoved({knob.x + i % 7, knob.y - i % 5}, gui::kLButton);
        if (i % 50 == 49) frame().mouseUp(knob, 0);
        advance(7);
        idle();
    }
    running = false;
    automation.join();
    audio.join();
    for (int32_t tag : {int32_t{kMainIn}, int32_t{kDlyLTime}, int32_t{kTagDigit1}, int32_t{kTagLeftMeter}}) {
        const float v = control(tag).value();
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << tag;
    }
}

}  // namespace
}  // namespace corvane::test
