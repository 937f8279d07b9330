// The Win32 window layer: a child of the host's window that shows a frame
// and feeds it the mouse. Messages arrive through the host's message loop;
// the editor's idle call shows what was redrawn.
#pragma once

#include "gui/Window.h"

namespace corvane::gui {

// parent is the host's HWND. Null when no window can be made in it.
std::unique_ptr<Window> openWin32Window(void* parent, Frame& frame);

}  // namespace corvane::gui
