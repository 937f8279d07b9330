// An editor shown in a host's window: the editor's frame in a child window
// of the platform, opened and closed together, and the idle step that
// delivers the window's events, runs the editor's idle and shows what was
// redrawn. Every plug-in form drives its editor through one of these.
#pragma once

#include <memory>

#include "gui/Editor.h"
#include "gui/Window.h"

namespace corvane::gui {

class EditorWindow {
public:
    EditorWindow(Editor& editor, WindowFactory windows) : editor_(editor), windows_(windows) {}
    // Closes the editor only if this one showed it: it may be another's now.
    ~EditorWindow() {
        if (window_) close();
    }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Opens the editor in a child of parent, closing what was open; false
    // when parent is null or no window can be made in it.
    bool open(void* parent);
    void close();
    void idle();
    bool isOpen() const { return window_ != nullptr; }
    // What the window's events can be waited on with; -1 for none.
    int eventDescriptor() const { return window_ ? window_->eventDescriptor() : -1; }

    Editor& editor() const { return editor_; }

private:
    Editor& editor_;
    WindowFactory windows_;
    std::unique_ptr<Window> window_;
};

}  // namespace corvane::gui
