// A window of the platform that shows a frame inside a host's window. It
// has no thread of its own: the editor's idle call delivers the events that
// arrived and shows what was redrawn.
#pragma once

#include <memory>

#include "gui/Frame.h"

namespace corvane::gui {

class Window {
public:
    virtual ~Window() = default;
    // Passes the mouse events that arrived to the frame.
    virtual void handleEvents() = 0;
    // Shows the rectangles the frame redrew since the last call.
    virtual void present() = 0;
    // A descriptor that turns readable when events arrive, for a host's
    // event loop to wait on; -1 when they come another way, or no longer
    // come (a lost connection stays readable for ever).
    virtual int eventDescriptor() const { return -1; }
};

// A child window of parent (an X11 Window id or an HWND) as large as the
// frame, or null when none can be made.
using WindowFactory = std::unique_ptr<Window> (*)(void* parent, Frame& frame);

}  // namespace corvane::gui
