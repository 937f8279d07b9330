// The effect with its editor open and no window: mouse events go to the
// editor's frame, the clock is the test's, and what the host hears is kept.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vst/CorvaneEffect.h"

namespace corvane::test {

struct HostCall {
    int32_t opcode;
    int32_t index;
    float value;
    bool operator==(const HostCall& o) const { return opcode == o.opcode && index == o.index && value == o.value; }
};

// What the fixture's host was told, for the effect alive at the time.
std::vector<HostCall>& hostCalls();
intptr_t VSTCALLBACK recordingHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt);

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture();
    ~EditorFixture() override;

    OrvoEditor& editor() { return effect.orvoEditor(); }
    gui::Frame& frame() { return *editor().frame(); }
    gui::Control& control(int32_t tag) { return *editor().control(tag); }
    float parameter(int32_t index) { return effect.getParameter(index); }
    // As the host's automation does it, then an idle of the editor.
    void hostSets(int32_t index, float value);
    void idle() { editor().idle(); }
    void advance(uint32_t ms) { clock += ms; }

    gui::Point centre(int32_t tag);
    void press(int32_t tag, int32_t buttons = gui::kLButton);
    void release(int32_t tag);
    void click(int32_t tag, int32_t buttons = gui::kLButton);
    // The automation values the host received for index, in order.
    std::vector<float> automated(int32_t index) const;

    // The readout as text: digits, blanks as spaces, lit points and colons.
    std::string readout();

    uint32_t clock = 100000;
    CorvaneEffect effect;
};

}  // namespace corvane::test
