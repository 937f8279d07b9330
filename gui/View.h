// Views lie on a frame, draw into its pixels inside their own rectangle and
// receive the mouse. A control is a view with a value 0..1, a tag and a
// listener that hears of every change the user makes.
#pragma once

#include <cstdint>

#include "gui/Bitmap.h"
#include "gui/Geometry.h"
#include "gui/Pixels.h"

namespace corvane::gui {

// Mouse-button and modifier bits of every mouse event.
enum MouseButtons : int32_t {
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 16,
    kAlt = 32,
};

class Frame;

class View {
public:
    explicit View(const Rect& rect) : rect_(rect) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& rect() const { return rect_; }
    Frame* frame() const { return frame_; }
    void attach(Frame* frame) { frame_ = frame; }

    // Draws the part of the view inside clip; the frame has drawn what lies
    // below already.
    virtual void draw(Pixels& target, const Rect& clip) = 0;
    virtual bool isDirty() const { return dirty_; }
    void setDirty() { dirty_ = true; }

    bool takesMouse() const { return takesMouse_; }
    void setTakesMouse(bool takes) { takesMouse_ = takes; }
    // A press inside the view; true keeps the mouse for the moves and the
    // release that follow.
    virtual bool mouseDown(Point, int32_t) { return false; }
    virtual void mouseMoved(Point, int32_t) {}
    virtual void mouseUp(Point, int32_t) {}
    // distance in wheel notches, upwards positive; true when handled.
    virtual bool wheel(Point, float, int32_t) { return false; }

protected:
    void clearDirty() { dirty_ = false; }

private:
    Rect rect_;
    Frame* frame_ = nullptr;
    bool dirty_ = true;
    bool takesMouse_ = true;
};

class Control;

class ControlListener {
public:
    virtual void valueChanged(Control& control) = 0;

protected:
    ~ControlListener() = default;
};

class Control : public View {
public:
    static constexpr float kWheelStep = 0.1f;

    Control(const Rect& rect, ControlListener* listener, int32_t tag, BitmapRef bitmap = nullptr)
        : View(rect), listener_(listener), tag_(tag), bitmap_(std::move(bitmap)) {}

    int32_t tag() const { return tag_; }
    float value() const { return value_; }
    // Clamped to min..max; a control whose value differs from the one it
    // last drew is dirty.
    void setValue(float value);
    float defaultValue() const { return defaultValue_; }
    void setDefaultValue(float value) { defaultValue_ = value; }
    float min() const { return min_; }
    float max() const { return max_; }

    bool isDirty() const override { return value_ != drawnValue_ || View::isDirty(); }
    void draw(Pixels& target, const Rect& clip) final;

    // Tells the listener the value the control now holds.
    void notify();

protected:
    virtual void paint(Pixels& target, const Rect& clip) = 0;
    const Bitmap* bitmap() const { return bitmap_.get(); }
    // Shows frame index of a strip of frames stacked top to bottom, each as
    // high as the control.
    void paintStripFrame(Pixels& target, const Rect& clip, int32_t index) const;
    // The edit gesture the host hears of, through the frame's editor.
    void beginEdit();
    void endEdit();

private:
    ControlListener* listener_;
    int32_t tag_;
    BitmapRef bitmap_;
    float value_ = 0.0f;
    float drawnValue_ = -1.0f;
    float defaultValue_ = 0.5f;
    float min_ = 0.0f;
    float max_ = 1.0f;
};

}  // namespace corvane::gui
