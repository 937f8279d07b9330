#include "panel/DragControls.h"

#include <cmath>
#include <cstdlib>

#include "gui/Editor.h"
#include "params/Maths.h"
#include "gui/Frame.h"

namespace corvane {

using gui::kAlt;
using gui::kControl;
using gui::kLButton;
using gui::kShift;

float AcceleratedDrag::rangePixels(int32_t buttons, bool started) {
    // A drag that starts with Shift spans 4000 pixels; pressing Shift during
    // one switches to 5000.
    if (!(buttons & kShift)) return 1000.0f;
    return started ? 4000.0f : 5000.0f;
}

void AcceleratedDrag::start(const gui::Control& control, gui::Point where, int32_t buttons) {
    entry_ = control.value();
    coef_ = (control.max() - control.min()) / rangePixels(buttons, true);
    prev_ = where;
    accumulated_ = where.x;
    startX_ = where.x;
    lastButtons_ = buttons;
}

float AcceleratedDrag::move(const gui::Control& control, gui::Point where, int32_t buttons) {
    const int32_t dx = where.x - prev_.x;
    const int32_t dy = prev_.y - where.y;
    prev_ = where;
    const int32_t k = dx + 2 * dy;
    const float d = std::copysign(math::pow(static_cast<float>(std::abs(k)), 1.4f), static_cast<float>(k));
    accumulated_ = static_cast<int32_t>(static_cast<float>(accumulated_) + d);
    const float diff = static_cast<float>(accumulated_ - startX_) * 0.5f;
    if (buttons != lastButtons_) {
        const float coef2 = (control.max() - control.min()) / rangePixels(buttons, false);
        entry_ += diff * (coef_ - coef2);
        coef_ = coef2;
        lastButtons_ = buttons;
    }
    const float value = entry_ + diff * coef_;
    return value < control.min() ? control.min() : value > control.max() ? control.max() : value;
}

bool DragKnob::mouseDown(gui::Point where, int32_t buttons) {
    if (!takesMouse() || !(buttons & kLButton) || restoreDefault(buttons)) return false;
    const bool linearMode = frame() && frame()->editor() && frame()->editor()->knobMode() == gui::kLinearKnobs;
    linear_ = linearMode != ((buttons & kAlt) != 0);
    if (!linear_) return AnimKnob::mouseDown(where, buttons);
    drag_.start(*this, where, buttons);
    notify();
    beginEdit();
    return true;
}

void DragKnob::mouseMoved(gui::Point where, int32_t buttons) {
    if (!linear_) {
        AnimKnob::mouseMoved(where, buttons);
        return;
    }
    if (!(buttons & kLButton)) return;
    const float value = drag_.move(*this, where, buttons);
    if (value != this->value()) {
        setValue(value);
        notify();
    }
}

bool DragField::mouseDown(gui::Point where, int32_t buttons) {
    if (!takesMouse() || !(buttons & kLButton)) return false;
    drag_.start(*this, where, buttons);
    notify();
    beginEdit();
    return true;
}

void DragField::mouseMoved(gui::Point where, int32_t buttons) {
    if (!(buttons & kLButton)) return;
    const float value = drag_.move(*this, where, buttons);
    if (value != this->value()) {
        setValue(value);
        notify();
    }
}

void DragField::mouseUp(gui::Point, int32_t) { endEdit(); }

bool StepButton::mouseDown(gui::Point where, int32_t buttons) {
    if (!takesMouse()) return false;
    stepMultiplier_ = buttons & kControl ? 100.0f : buttons & kShift ? 10.0f : 1.0f;
    return KickButton::mouseDown(where, buttons);
}

}  // namespace corvane
