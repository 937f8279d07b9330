#include <algorithm>

#include "gui/Editor.h"
#include "gui/Frame.h"
#include "gui/View.h"

namespace corvane::gui {

void Control::setValue(float value) {
    // Written so that a NaN lands on min.
    value_ = value >= min_ ? std::min(value, max_) : min_;
}

void Control::draw(Pixels& target, const Rect& clip) {
    paint(target, clip);
    drawnValue_ = value_;
    clearDirty();
}

void Control::notify() {
    if (listener_) listener_->valueChanged(*this);
}

void Control::paintStripFrame(Pixels& target, const Rect& clip, int32_t index) const {
    if (!bitmap_) return;
    target.copyFrom(bitmap_->pixels(), {0, index * rect().height()}, rect(), clip);
}

void Control::beginEdit() {
    if (frame() && frame()->editor()) frame()->editor()->beginEdit(tag_);
}

void Control::endEdit() {
    if (frame() && frame()->editor()) frame()->editor()->endEdit(tag_);
}

}  // namespace corvane::gui
