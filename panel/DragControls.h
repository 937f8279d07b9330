// The panel's own controls: knobs and invisible fields dragged with an
// accelerated motion rule, and the stepper knobs that step by 1, 10 or 100.
#pragma once

#include "gui/Controls.h"

namespace corvane {

// One gesture of the accelerated drag: motion in either axis counts, k =
// dx + 2 dy (dy upwards) to the power 1.4, so larger single moves count more
// than in proportion; the position keeps whole pixels, so one pixel up
// counts two and one down three. Each motion event is one pass; Shift gives
// the finer resolution, and pressing or releasing it mid-drag continues
// from the value reached.
class AcceleratedDrag {
public:
    void start(const gui::Control& control, gui::Point where, int32_t buttons);
    // The value the control takes at this point.
    float move(const gui::Control& control, gui::Point where, int32_t buttons);

private:
    static float rangePixels(int32_t buttons, bool started);

    float entry_ = 0.0f;
    float coef_ = 0.0f;
    gui::Point prev_;
    int32_t accumulated_ = 0;
    int32_t startX_ = 0;
    int32_t lastButtons_ = 0;
};

// A film-strip knob: Control + click restores the default; the accelerated
// drag in the linear knob mode, the kit's angle drag otherwise; Alt swaps.
class DragKnob : public gui::AnimKnob {
public:
    using AnimKnob::AnimKnob;
    bool mouseDown(gui::Point where, int32_t buttons) override;
    void mouseMoved(gui::Point where, int32_t buttons) override;

private:
    bool linear_ = false;
    AcceleratedDrag drag_;
};

// An invisible area dragged like a knob; Control + click starts a drag too.
class DragField : public gui::Control {
public:
    DragField(const gui::Rect& rect, gui::ControlListener* listener, int32_t tag) : Control(rect, listener, tag) {}
    bool mouseDown(gui::Point where, int32_t buttons) override;
    void mouseMoved(gui::Point where, int32_t buttons) override;
    void mouseUp(gui::Point where, int32_t buttons) override;

protected:
    void paint(gui::Pixels&, const gui::Rect&) override {}

private:
    AcceleratedDrag drag_;
};

// A kick button that reads its step multiplier at each press: 1, 10 with
// Shift, 100 with Control (Control wins). It starts no edit gesture.
class StepButton : public gui::KickButton {
public:
    using KickButton::KickButton;
    bool mouseDown(gui::Point where, int32_t buttons) override;
    float stepMultiplier() const { return stepMultiplier_; }

private:
    float stepMultiplier_ = 1.0f;
};

}  // namespace corvane
