#include "PluginEditor.h"

namespace corvane {

const vst::ERect& PluginEditor::getRect() {
    const gui::Rect& r = editor_.rect();
    rect_ = {static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
             static_cast<int16_t>(r.right)};
    return rect_;
}

bool PluginEditor::open(void* window) {
    close();
    if (!window || !windows_ || !editor_.open(window)) return false;
    window_ = windows_(window, *editor_.frame());
    if (!window_) editor_.close();
    return window_ != nullptr;
}

void PluginEditor::close() {
    window_.reset();
    if (editor_.frame()) editor_.close();
}

void PluginEditor::idle() {
    if (!editor_.frame()) return;
    if (window_) window_->handleEvents();
    editor_.idle();
    if (window_) window_->present();
}

}  // namespace corvane
