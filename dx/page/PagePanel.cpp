#include "dx/page/PagePanel.h"

#include <algorithm>

#include "gui/Controls.h"
#include "panel/DragControls.h"
#include "panel/artwork/PanelBitmaps.h"

namespace corvane::dx {
namespace {

// Knobs and the invisible drag strips: the editor's accelerated drag,
// which tells the page of the drag's begin before the first value and of
// its end after the last; Control + click restores a knob's default.
class PageDragControl : public gui::AnimKnob {
public:
    using AnimKnob::AnimKnob;
    bool mouseDown(gui::Point where, int32_t buttons) override {
        if (!(buttons & gui::kLButton)) return false;
        if (bitmap() && buttons == (gui::kLButton | gui::kControl)) {
            beginEdit();
            restoreDefault(buttons);
            endEdit();
            return false;
        }
        beginEdit();  // loads a drag strip with its parameter's value
        drag_.start(*this, where, buttons);
        return true;
    }
    void mouseMoved(gui::Point where, int32_t buttons) override {
        if (!(buttons & gui::kLButton)) return;
        const float value = drag_.move(*this, where, buttons);
        if (value == this->value()) return;
        setValue(value);
        notify();
    }
    bool wheel(gui::Point where, float distance, int32_t buttons) override {
        return bitmap() && AnimKnob::wheel(where, distance, buttons);
    }

private:
    AcceleratedDrag drag_;
};

// The click code of a kick button's press, from the panel's step multiplier.
int32_t clickCode(const StepButton& button) {
    const float m = button.stepMultiplier();
    return m >= 100.0f ? PagePanel::kControlClickCode : m >= 10.0f ? PagePanel::kShiftClickCode : PagePanel::kClickCode;
}

}  // namespace

PagePanel::PagePanel() : logic_(*this) {
    rect_ = {0, 0, kPanelWidth, kPanelHeight};
    frame_ = std::make_unique<gui::Frame>(rect_, this);
    frame_->setBackground(sharedPanelBitmap(art::kFrontPanel));
    const auto& layout = pageControls();
    for (int32_t row = 0; row < kPageControlCount; ++row) {
        const PageControl& c = layout[row];
        const gui::Rect rect{c.x, c.y, c.x + c.width, c.y + c.height};
        gui::BitmapRef bitmap = c.bitmapId != art::kNone ? sharedPanelBitmap(c.bitmapId) : nullptr;
        frames_[row] = c.frames;
        std::unique_ptr<gui::Control> control;
        switch (c.kind) {
        case ControlKind::Knob:
            control = std::make_unique<PageDragControl>(rect, this, c.tag, frames_[row], bitmap);
            control->setDefaultValue(c.defaultValue);
            break;
        case ControlKind::DragStrip:
            control = std::make_unique<PageDragControl>(rect, this, c.tag, 1, nullptr);
            break;
        case ControlKind::Switch:
            control = std::make_unique<gui::HorizontalSwitch>(rect, this, c.tag, frames_[row], bitmap);
            break;
        case ControlKind::KickButton:
            control = std::make_unique<StepButton>(rect, this, c.tag, bitmap);
            break;
        case ControlKind::PushButton:
        case ControlKind::Lamp:
            if (c.tag != kTagMainLabel) {
                control = std::make_unique<gui::OnOffButton>(rect, this, c.tag, bitmap);
                break;
            }
            [[fallthrough]];  // shown only
        case ControlKind::FilmStrip:
            control = std::make_unique<gui::MovieBitmap>(rect, nullptr, c.tag, frames_[row], bitmap);
            control->setTakesMouse(false);
            break;
        }
        controls_[row] = frame_->add(std::move(control));
    }
    logic_.start();
}

PagePanel::~PagePanel() = default;

void PagePanel::beginEdit(int32_t tag) { logic_.dragBegins(tag); }

void PagePanel::endEdit(int32_t tag) { logic_.dragEnds(tag); }

int32_t PagePanel::rowOf(const gui::Control& control) const {
    return static_cast<int32_t>(std::find(controls_.begin(), controls_.end(), &control) - controls_.begin());
}

int32_t PagePanel::integerOf(int32_t row) const {
    return static_cast<int32_t>(controls_[row]->value() * static_cast<float>(frames_[row] - 1) + 0.5f);
}

float PagePanel::controlValue(int32_t tag) const {
    const int32_t row = rowOfTag(tag);
    return row >= 0 && controls_[row] ? controls_[row]->value() : 0.0f;
}

void PagePanel::setControlValue(int32_t tag, float value) {
    const int32_t row = rowOfTag(tag);
    if (row >= 0 && controls_[row]) controls_[row]->setValue(value);
}

void PagePanel::valueChanged(gui::Control& control) {
    const int32_t row = rowOf(control);
    const PageControl& c = pageControls()[row];
    switch (c.kind) {
    case ControlKind::Knob:
    case ControlKind::DragStrip: logic_.knobValue(c.tag, control.value()); break;
    case ControlKind::KickButton:
        if (control.value() != 0.0f) logic_.kick(c.tag, clickCode(static_cast<StepButton&>(control)));
        break;
    default: logic_.buttonValue(c.tag, integerOf(row)); break;
    }
}

}  // namespace corvane::dx
