// The host's view of an editor: its rectangle, open in the host's window,
// idle and close, with the platform window that shows the editor's frame.
#pragma once

#include "gui/Editor.h"
#include "gui/EditorWindow.h"
#include "gui/Window.h"
#include "vst/kit/AudioEffect.h"

namespace corvane {

class PluginEditor : public vst::AEffEditor {
public:
    PluginEditor(gui::Editor& editor, gui::WindowFactory windows) : shown_(editor, windows) {}

    const vst::ERect& getRect() override;
    bool open(void* window) override { return shown_.open(window); }
    void close() override { shown_.close(); }
    void idle() override { shown_.idle(); }
    void setKnobMode(int32_t mode) override { shown_.editor().setKnobMode(mode); }

private:
    gui::EditorWindow shown_;
    vst::ERect rect_{};
};

}  // namespace corvane
