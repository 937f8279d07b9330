// The host's editor calls through the effect record: the rectangle, open in
// the host's window, idle, close, a second open without a close, the knob
// mode, and an effect closed with its editor open.
#include <gtest/gtest.h>

#include "vst/CorvaneEffect.h"

namespace corvane {
namespace {

struct WindowLog {
    int made = 0;
    int destroyed = 0;
    int handled = 0;
    int presented = 0;
};
WindowLog windowLog;

class LoggedWindow : public gui::Window {
public:
    ~LoggedWindow() override { ++windowLog.destroyed; }
    void handleEvents() override { ++windowLog.handled; }
    void present() override { ++windowLog.presented; }
};

std::unique_ptr<gui::Window> loggedWindows(void* parent, gui::Frame&) {
    if (!parent) return nullptr;
    ++windowLog.made;
    return std::make_unique<LoggedWindow>();
}

intptr_t VSTCALLBACK quietHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

class EditorOpcodes : public ::testing::Test {
protected:
    EditorOpcodes() { windowLog = {}; }
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        vst::AEffect* record = effect->getAeffect();
        return record->dispatcher(record, opcode, 0, value, ptr, 0.0f);
    }
    std::unique_ptr<CorvaneEffect> effect = std::make_unique<CorvaneEffect>(quietHost, loggedWindows);
    int parent = 0;
};

TEST_F(EditorOpcodes, OpenIdleCloseMakeAndDestroyOneWindow) {
    EXPECT_TRUE(effect->getAeffect()->flags & vst::effFlagsHasEditor);
    const vst::ERect* rect = nullptr;
    EXPECT_EQ(dispatch(vst::effEditGetRect, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ((std::vector<int>{rect->top, rect->left, rect->bottom, rect->right}),
              (std::vector<int>{0, 0, 155, 875}));

    EXPECT_EQ(dispatch(vst::effEditOpen, 0, nullptr), 0);
    EXPECT_EQ(windowLog.made, 0);
    EXPECT_EQ(dispatch(vst::effEditOpen, 0, &parent), 1);
    EXPECT_TRUE(effect->orvoEditor().isOpen());
    dispatch(vst::effEditIdle);
    dispatch(vst::effEditIdle);
    EXPECT_EQ(windowLog.handled, 2);
    EXPECT_EQ(windowLog.presented, 2);
    // Opened again without a close: the first window goes first.
    EXPECT_EQ(dispatch(vst::effEditOpen, 0, &parent), 1);
    EXPECT_EQ(windowLog.made, 2);
    EXPECT_EQ(windowLog.destroyed, 1);
    EXPECT_EQ(dispatch(vst::effEditClose), 1);
    EXPECT_EQ(windowLog.destroyed, 2);
    EXPECT_FALSE(effect->orvoEditor().isOpen());
    // Idle after close touches nothing.
    dispatch(vst::effEditIdle);
    EXPECT_EQ(windowLog.handled, 2);
}

TEST_F(EditorOpcodes, KnobModeComesFromTheHost) {
    EXPECT_EQ(effect->orvoEditor().knobMode(), gui::kLinearKnobs);
    EXPECT_EQ(dispatch(vst::effSetEditKnobMode, gui::kCircularKnobs), 1);
    EXPECT_EQ(effect->orvoEditor().knobMode(), gui::kCircularKnobs);
}

TEST_F(EditorOpcodes, ClosingTheEffectWithItsEditorOpenDestroysTheWindow) {
    ASSERT_EQ(dispatch(vst::effEditOpen, 0, &parent), 1);
    effect.reset();
    EXPECT_EQ(windowLog.destroyed, 1);
}

}  // namespace
}  // namespace corvane
