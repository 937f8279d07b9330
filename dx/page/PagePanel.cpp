#include "dx/page/PagePanel.h"

#include <cmath>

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

}  // namespace

PagePanel::PagePanel() : model_(port_, *this, gui::systemTicks(), kPageForm) {
    rect_ = {0, 0, kPanelWidth, kPanelHeight};
    frame_ = std::make_unique<gui::Frame>(rect_, this);
    frame_->setBackground(sharedPanelBitmap(art::kFrontPanel));
    const auto& layout = pageControls();
    for (int32_t row = 0; row < kPageControlCount; ++row) {
        const PageControl& c = layout[row];
        const gui::Rect rect{c.x, c.y, c.x + c.width, c.y + c.height};
        gui::BitmapRef bitmap = c.bitmapId != art::kNone ? sharedPanelBitmap(c.bitmapId) : nullptr;
        std::unique_ptr<gui::Control> control;
        switch (c.kind) {
        case ControlKind::Knob:
            control = std::make_unique<PageDragControl>(rect, this, c.tag, c.frames, bitmap);
            control->setDefaultValue(c.defaultValue);
            control->setValue(c.defaultValue);
            break;
        case ControlKind::DragStrip:
            control = std::make_unique<PageDragControl>(rect, this, c.tag, 1, nullptr);
            break;
        case ControlKind::Switch:
            control = std::make_unique<gui::HorizontalSwitch>(rect, this, c.tag, c.frames, bitmap);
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
            control = std::make_unique<gui::MovieBitmap>(rect, nullptr, c.tag, c.frames, bitmap);
            control->setTakesMouse(false);
            break;
        }
        controls_[row] = frame_->add(std::move(control));
    }
}

PagePanel::~PagePanel() = default;

// The model starts with the filter's values and stops without them.
void PagePanel::setObjects(IMediaParams* params, IParamCaptureCallback* capture) {
    port_.setObjects(params, capture);
    if (!params) {
        model_.closed();
    } else if (!model_.isOpen()) {
        model_.opened();
        model_.started();
    }
}

void PagePanel::beginEdit(int32_t tag) { model_.editBegins(tag); }

void PagePanel::endEdit(int32_t tag) { model_.editEnds(tag); }

float PagePanel::controlValue(int32_t tag) const {
    const int32_t row = rowOfTag(tag);
    return row >= 0 && controls_[row] ? controls_[row]->value() : 0.0f;
}

void PagePanel::setControlValue(int32_t tag, float value) {
    const int32_t row = rowOfTag(tag);
    if (row < 0 || !controls_[row]) return;
    const PageControl& c = pageControls()[row];
    if (c.kind == ControlKind::FilmStrip) {
        const auto last = static_cast<float>(c.frames - 1);
        value = std::floor(value * last + 0.5f) / last;
    }
    controls_[row]->setValue(value);
}

void PagePanel::valueChanged(gui::Control& control) {
    const int32_t tag = control.tag();
    const bool stepper = tag >= kTagLeftDelayLeftStep && tag <= kTagModulationRightStep;
    model_.controlChanged(tag, control.value(), stepper ? static_cast<StepButton&>(control).stepMultiplier() : 1.0f);
}

}  // namespace corvane::dx
