#include "gui/EditorWindow.h"

namespace corvane::gui {

bool EditorWindow::open(void* parent) {
    close();
    if (!parent || !windows_ || !editor_.open(parent)) return false;
    window_ = windows_(parent, *editor_.frame());
    if (!window_) editor_.close();
    return window_ != nullptr;
}

void EditorWindow::close() {
    window_.reset();
    if (editor_.frame()) editor_.close();
}

void EditorWindow::idle() {
    if (!editor_.frame()) return;
    if (window_) window_->handleEvents();
    editor_.idle();
    if (window_) window_->present();
}

}  // namespace corvane::gui
