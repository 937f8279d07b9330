#include "gui/Controls.h"

#include <algorithm>
#include <cmath>

#include "gui/Frame.h"
#include "params/Maths.h"

namespace corvane::gui {

namespace {

int32_t lastFrameClamped(int32_t frame, int32_t frames) { return std::clamp(frame, 0, std::max(frames - 1, 0)); }

}  // namespace

void AnimKnob::paint(Pixels& target, const Rect& clip) {
    paintStripFrame(target, clip, lastFrameClamped(static_cast<int32_t>(value() * (frames_ - 1)), frames_));
}

bool AnimKnob::restoreDefault(int32_t buttons) {
    if (buttons != (kLButton | kControl)) return false;
    const float before = value();
    setValue(defaultValue());
    if (value() != before) notify();
    return true;
}

float AnimKnob::valueFromPoint(Point where) const {
    const float dx = static_cast<float>(where.x - rect().left) - 0.5f * static_cast<float>(rect().width());
    const float dy = 0.5f * static_cast<float>(rect().height()) - static_cast<float>(where.y - rect().top);
    constexpr float kDegrees = 57.29578f;
    // Degrees clockwise from the start angle, 0..360.
    float turned = kStartAngle - corvane::math::atan2(dy, dx) * kDegrees;
    turned -= 360.0f * std::floor(turned / 360.0f);
    if (turned <= kTravel) return turned / kTravel;
    // Below the knob, between the two ends: the nearer end.
    return turned > kTravel + 0.5f * (360.0f - kTravel) ? 0.0f : 1.0f;
}

bool AnimKnob::mouseDown(Point where, int32_t buttons) {
    if (!(buttons & kLButton) || restoreDefault(buttons)) return false;
    startCircularDrag(where);
    return true;
}

void AnimKnob::startCircularDrag(Point where) {
    circularLast_ = valueFromPoint(where);
    notify();
    beginEdit();
}

void AnimKnob::mouseMoved(Point where, int32_t buttons) {
    if (!(buttons & kLButton)) return;
    const float middle = 0.5f * (max() - min());
    const float v = valueFromPoint(where);
    const float before = value();
    if (circularLast_ - v > middle) {
        setValue(max());
    } else if (v - circularLast_ > middle) {
        setValue(min());
    } else {
        circularLast_ = v;
        setValue(v);
    }
    if (value() != before) notify();
}

void AnimKnob::mouseUp(Point, int32_t) { endEdit(); }

bool AnimKnob::wheel(Point, float distance, int32_t buttons) {
    const float before = value();
    setValue(value() + distance * (buttons & kShift ? 0.01f : kWheelStep));
    if (value() != before) {
        beginEdit();
        notify();
        endEdit();
    }
    return true;
}

void OnOffButton::paint(Pixels& target, const Rect& clip) { paintStripFrame(target, clip, value() == max() ? 1 : 0); }

bool OnOffButton::mouseDown(Point, int32_t buttons) {
    if (!(buttons & kLButton)) return false;
    setValue(value() == max() ? min() : max());
    beginEdit();
    notify();
    endEdit();
    return false;
}

float HorizontalSwitch::valueAt(Point where) const {
    if (positions_ < 2 || rect().width() <= 0) return 0.0f;
    const int32_t i = std::clamp((where.x - rect().left) * positions_ / rect().width(), 0, positions_ - 1);
    return static_cast<float>(i) / static_cast<float>(positions_ - 1);
}

void HorizontalSwitch::paint(Pixels& target, const Rect& clip) {
    paintStripFrame(target, clip,
                    lastFrameClamped(static_cast<int32_t>(value() * (positions_ - 1) + 0.5f), positions_));
}

bool HorizontalSwitch::mouseDown(Point where, int32_t buttons) {
    if (!(buttons & kLButton)) return false;
    beginEdit();
    setValue(buttons == (kLButton | kControl) ? defaultValue() : valueAt(where));
    notify();
    return true;
}

void HorizontalSwitch::mouseMoved(Point where, int32_t buttons) {
    if (!(buttons & kLButton) || buttons & kControl) return;
    const float before = value();
    setValue(valueAt(where));
    if (value() != before) notify();
}

void HorizontalSwitch::mouseUp(Point, int32_t) { endEdit(); }

void MovieBitmap::paint(Pixels& target, const Rect& clip) {
    paintStripFrame(target, clip, lastFrameClamped(static_cast<int32_t>(value() * (frames_ - 1) + 0.5f), frames_));
}

void KickButton::paint(Pixels& target, const Rect& clip) { paintStripFrame(target, clip, value() == max() ? 1 : 0); }

float KickButton::pressedValue(Point where) const {
    if (!rect().contains(where)) return entry_;
    return entry_ == 0.0f ? 1.0f : 0.0f;
}

bool KickButton::mouseDown(Point where, int32_t buttons) {
    if (!(buttons & kLButton)) return false;
    entry_ = value();
    setValue(pressedValue(where));
    notify();
    return true;
}

void KickButton::mouseMoved(Point where, int32_t buttons) {
    if (!(buttons & kLButton)) return;
    const float before = value();
    setValue(pressedValue(where));
    if (value() != before) notify();
}

void KickButton::mouseUp(Point, int32_t) {
    setValue(0.0f);
    notify();
}

// The picture over the display rectangle while the splash shows.
class SplashScreen::Splash : public View {
public:
    Splash(SplashScreen& owner, const Rect& display, BitmapRef bitmap)
        : View(display), owner_(owner), bitmap_(std::move(bitmap)) {}
    void draw(Pixels& target, const Rect& clip) override {
        if (bitmap_) target.copyFrom(bitmap_->pixels(), {0, 0}, rect(), clip);
        clearDirty();
    }
    bool mouseDown(Point, int32_t) override {
        owner_.hide();
        return false;
    }

private:
    SplashScreen& owner_;
    BitmapRef bitmap_;
};

SplashScreen::SplashScreen(const Rect& rect, ControlListener* listener, int32_t tag, BitmapRef bitmap,
                           const Rect& display)
    : Control(rect, listener, tag), splash_(std::make_unique<Splash>(*this, display, std::move(bitmap))) {}

SplashScreen::~SplashScreen() {
    if (frame() && frame()->modalView() == splash_.get()) frame()->setModalView(nullptr);
}

bool SplashScreen::showing() const { return frame() && frame()->modalView() == splash_.get(); }

bool SplashScreen::mouseDown(Point, int32_t buttons) {
    if (!(buttons & kLButton) || !frame()) return false;
    setValue(1.0f);
    frame()->setModalView(splash_.get());
    notify();
    return false;
}

void SplashScreen::hide() {
    setValue(0.0f);
    if (frame()) frame()->setModalView(nullptr);
    notify();
}

}  // namespace corvane::gui
