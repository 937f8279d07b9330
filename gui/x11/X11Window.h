// The X11 window layer: a child of the host's window, on a display
// connection of its own, that shows a frame and feeds it the mouse.
#pragma once

#include "gui/Window.h"

namespace corvane::gui {

// parent holds the host's X11 Window id. Null when the display cannot be
// opened or does not show 24-bit true colour.
std::unique_ptr<Window> openX11Window(void* parent, Frame& frame);

// The X11 Window id of a window openX11Window made, for hosts that embed it
// by its id; 0 for any other window.
unsigned long x11WindowId(const Window& window);

}  // namespace corvane::gui
