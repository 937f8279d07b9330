// The kit's film-strip controls. Strips hold their frames stacked top to
// bottom, each frame as high as the control.
#pragma once

#include <memory>

#include "gui/View.h"

namespace corvane::gui {

// Frame = value x (frames - 1), truncated. Control + left click restores
// the default; the wheel moves by 0.1 a notch, 0.01 with Shift. Dragging
// follows the angle of the mouse over 270 degrees from 225 degrees (lower
// left) clockwise, and stays at an end rather than jumping to the other.
class AnimKnob : public Control {
public:
    static constexpr float kStartAngle = 225.0f;
    static constexpr float kTravel = 270.0f;

    AnimKnob(const Rect& rect, ControlListener* listener, int32_t tag, int32_t frames, BitmapRef bitmap)
        : Control(rect, listener, tag, std::move(bitmap)), frames_(frames) {}

    bool mouseDown(Point where, int32_t buttons) override;
    void mouseMoved(Point where, int32_t buttons) override;
    void mouseUp(Point where, int32_t buttons) override;
    bool wheel(Point where, float distance, int32_t buttons) override;

    // The value the angle of a point around the knob's centre stands for.
    float valueFromPoint(Point where) const;

protected:
    void paint(Pixels& target, const Rect& clip) override;
    // True when the press was Control + left alone, which restores the default.
    bool restoreDefault(int32_t buttons);
    void startCircularDrag(Point where);

private:
    int32_t frames_;
    float circularLast_ = 0.0f;
};

// Two frames, off above on; a left click toggles between 0 and 1.
class OnOffButton : public Control {
public:
    OnOffButton(const Rect& rect, ControlListener* listener, int32_t tag, BitmapRef bitmap)
        : Control(rect, listener, tag, std::move(bitmap)) {}
    bool mouseDown(Point where, int32_t buttons) override;

protected:
    void paint(Pixels& target, const Rect& clip) override;
};

// n positions side by side; where the mouse is across the control selects
// position i, value i / (n - 1). Control + left click restores the default.
class HorizontalSwitch : public Control {
public:
    HorizontalSwitch(const Rect& rect, ControlListener* listener, int32_t tag, int32_t positions, BitmapRef bitmap)
        : Control(rect, listener, tag, std::move(bitmap)), positions_(positions) {}
    bool mouseDown(Point where, int32_t buttons) override;
    void mouseMoved(Point where, int32_t buttons) override;
    void mouseUp(Point where, int32_t buttons) override;

protected:
    void paint(Pixels& target, const Rect& clip) override;

private:
    float valueAt(Point where) const;
    int32_t positions_;
};

// Display only: frame = value x (frames - 1) + 0.5, truncated.
class MovieBitmap : public Control {
public:
    MovieBitmap(const Rect& rect, ControlListener* listener, int32_t tag, int32_t frames, BitmapRef bitmap)
        : Control(rect, listener, tag, std::move(bitmap)), frames_(frames) {
        setTakesMouse(false);
    }

protected:
    void paint(Pixels& target, const Rect& clip) override;

private:
    int32_t frames_;
};

// Two frames; 1 while pressed with the mouse inside, else 0, telling the
// listener of each change, so a click gives a 1 and then a 0.
class KickButton : public Control {
public:
    KickButton(const Rect& rect, ControlListener* listener, int32_t tag, BitmapRef bitmap)
        : Control(rect, listener, tag, std::move(bitmap)) {}
    bool mouseDown(Point where, int32_t buttons) override;
    void mouseMoved(Point where, int32_t buttons) override;
    void mouseUp(Point where, int32_t buttons) override;

protected:
    void paint(Pixels& target, const Rect& clip) override;

private:
    float pressedValue(Point where) const;
    float entry_ = 0.0f;
};

// A click shows the bitmap over the display rectangle as the frame's modal
// view (value 1); the next click anywhere on it hides it (value 0). The
// control itself draws nothing: what to click is part of the background.
class SplashScreen : public Control {
public:
    SplashScreen(const Rect& rect, ControlListener* listener, int32_t tag, BitmapRef bitmap, const Rect& display);
    ~SplashScreen() override;
    bool mouseDown(Point where, int32_t buttons) override;
    bool showing() const;

protected:
    void paint(Pixels&, const Rect&) override {}

private:
    class Splash;
    void hide();
    std::unique_ptr<Splash> splash_;
};

}  // namespace corvane::gui
