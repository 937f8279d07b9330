#include "tests/editor/EditorFixture.h"

namespace corvane::test {

std::vector<HostCall>& hostCalls() {
    static std::vector<HostCall> calls;
    return calls;
}

intptr_t VSTCALLBACK recordingHost(vst::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterGetOutputLatency: return 64;
        case vst::audioMasterAutomate:
        case vst::audioMasterBeginEdit:
        case vst::audioMasterEndEdit: hostCalls().push_back({opcode, index, opt}); return 1;
        default: return 0;
    }
}

EditorFixture::EditorFixture() : effect(recordingHost, nullptr, nullptr, [this] { return clock; }) {
    effect.resume();
    editor().open(nullptr);
    idle();
    hostCalls().clear();
}

EditorFixture::~EditorFixture() { hostCalls().clear(); }

void EditorFixture::hostSets(int32_t index, float value) {
    effect.setParameter(index, value);
    idle();
}

gui::Point EditorFixture::centre(int32_t tag) {
    const gui::Rect& r = control(tag).rect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void EditorFixture::press(int32_t tag, int32_t buttons) { frame().mouseDown(centre(tag), buttons); }

void EditorFixture::release(int32_t tag) { frame().mouseUp(centre(tag), 0); }

void EditorFixture::click(int32_t tag, int32_t buttons) {
    press(tag, buttons);
    release(tag);
    idle();
}

std::vector<float> EditorFixture::automated(int32_t index) const {
    std::vector<float> values;
    for (const HostCall& c : hostCalls())
        if (c.opcode == vst::audioMasterAutomate && c.index == index) values.push_back(c.value);
    return values;
}

std::string EditorFixture::readout() {
    // First digit: blank, 0..9, minus, plus over 13 frames; the others
    // blank and 0..9 over 11.
    auto first = [](float v) {
        const int32_t f = static_cast<int32_t>(v * 12.0f + 0.5f);
        return f == 0 ? ' ' : f == 11 ? '-' : f == 12 ? '+' : static_cast<char>('0' + f - 1);
    };
    auto other = [](float v) {
        const int32_t f = static_cast<int32_t>(v * 10.0f + 0.5f);
        return f == 0 ? ' ' : static_cast<char>('0' + f - 1);
    };
    std::string text(1, first(control(kTagDigit1).value()));
    for (int32_t i = 0; i < 3; ++i) {
        if (control(kTagPoint1 + i).value() != 0.0f) text += '.';
        if (control(kTagColon1 + i).value() != 0.0f) text += ':';
        text += other(control(kTagDigit2 + i).value());
    }
    return text;
}

}  // namespace corvane::test
