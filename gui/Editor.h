// The base of a plug-in editor: the rectangle the host asks for, the frame
// that exists between open and close, the idle call that redraws, the knob
// drag mode and the edit gestures, which a subclass passes to its host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gui/Frame.h"

namespace corvane::gui {

// Milliseconds, wrapping at 32 bits.
using TickSource = std::function<uint32_t()>;
TickSource systemTicks();

enum KnobMode : int32_t { kCircularKnobs = 0, kRelativeCircularKnobs = 1, kLinearKnobs = 2 };

class Editor {
public:
    explicit Editor(TickSource ticks = systemTicks()) : ticks_(std::move(ticks)) {}
    virtual ~Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // parent is the host's window, or null for an editor without one.
    virtual bool open(void* parent) {
        parent_ = parent;
        return true;
    }
    virtual void close() { parent_ = nullptr; }
    virtual void idle() {
        if (frame_) frame_->idle();
    }

    const Rect& rect() const { return rect_; }
    Frame* frame() const { return frame_.get(); }
    void* parent() const { return parent_; }

    int32_t knobMode() const { return knobMode_; }
    void setKnobMode(int32_t mode) { knobMode_ = mode; }

    virtual void beginEdit(int32_t) {}
    virtual void endEdit(int32_t) {}

    uint32_t now() const { return ticks_(); }

protected:
    Rect rect_;
    std::unique_ptr<Frame> frame_;

private:
    TickSource ticks_;
    void* parent_ = nullptr;
    int32_t knobMode_ = kCircularKnobs;
};

}  // namespace corvane::gui
