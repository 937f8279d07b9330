// The host's view of an editor: its rectangle, open in the host's window,
// idle and close, with the platform window that shows the editor's frame.
#pragma once

#include <memory>

#include "Editor.h"
#include "Window.h"
#include "kit/AudioEffect.h"

namespace corvane {

class PluginEditor : public vst::AEffEditor {
public:
    PluginEditor(gui::Editor& editor, gui::WindowFactory windows) : editor_(editor), windows_(windows) {}
    ~PluginEditor() override { close(); }

    const vst::ERect& getRect() override;
    bool open(void* window) override;
    void close() override;
    void idle() override;
    void setKnobMode(int32_t mode) override { editor_.setKnobMode(mode); }

private:
    gui::Editor& editor_;
    gui::WindowFactory windows_;
    std::unique_ptr<gui::Window> window_;
    vst::ERect rect_{};
};

}  // namespace corvane
