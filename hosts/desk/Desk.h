// What corvane-editor-check needs of a window system: a window for the
// editor to open in, the host's idle calls while time passes, the pointer
// and its left button as a user moves them, and a picture of the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::desk {

enum class Modifier { Shift, Control };

class Desk {
public:
    virtual ~Desk() = default;
    // The host's window, as effEditOpen takes it.
    virtual void* window() = 0;
    // Runs the window system's events and the idle call every 10 ms.
    virtual void idleFor(int32_t ms) = 0;
    // The pointer to a point of the window.
    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void leftButton(bool down) = 0;
    // False where keys cannot be pressed for the window.
    virtual bool modifier(Modifier key, bool down) = 0;
    // The window's pixels as 0x00RRGGBB, rows top to bottom.
    virtual std::vector<uint32_t> picture() = 0;
    // Windows inside the host's window now.
    virtual int32_t childWindows() = 0;
};

// A window of width x height with nothing in it; null with the reason in
// error when the window system cannot give one.
std::unique_ptr<Desk> openDesk(int32_t width, int32_t height, std::function<void()> idle, std::string& error);

}  // namespace corvane::desk
