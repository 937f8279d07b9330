#include "panel/OrvoEditor.h"

#include <cmath>
#include <map>

#include "panel/DragControls.h"
#include "panel/PanelForm.h"

namespace corvane {

OrvoEditor::OrvoEditor(PanelPort& effect, BitmapLoader bitmaps, gui::TickSource ticks)
    : Editor(ticks), effect_(effect), bitmaps_(std::move(bitmaps)), model_(effect, *this, ticks) {
    setKnobMode(gui::kLinearKnobs);
    rect_ = {0, 0, kPanelWidth, kPanelHeight};
}

gui::Control* OrvoEditor::control(int32_t tag) const {
    return tag >= 0 && tag < kTagCount ? controls_[tag] : nullptr;
}

float OrvoEditor::controlValue(int32_t tag) const {
    const gui::Control* c = control(tag);
    return c ? c->value() : 0.0f;
}

void OrvoEditor::setControlValue(int32_t tag, float value) {
    if (gui::Control* c = control(tag)) c->setValue(value);
}

float OrvoEditor::startValue(const PanelControl& row) const {
    switch (row.start) {
        case StartValue::Parameter: return effect_.getParameter(row.tag);
        case StartValue::ParameterSquareRoot: return std::sqrt(effect_.getParameter(row.tag));
        case StartValue::LinkActive: return model_.linkActive() ? 1.0f : 0.0f;
        case StartValue::BypassInverse: return 1.0f - (control(kMainBypass) ? control(kMainBypass)->value() : 0.0f);
        case StartValue::Zero:
        case StartValue::WaveSelection:
        case StartValue::Unset: break;
    }
    return 0.0f;
}

gui::Control* OrvoEditor::makeControl(const PanelControl& row, const gui::BitmapRef& bitmap) {
    const gui::Rect r{row.rect.left, row.rect.top, row.rect.right, row.rect.bottom};
    std::unique_ptr<gui::Control> c;
    switch (row.kind) {
        case ControlKind::DragKnob: c = std::make_unique<DragKnob>(r, this, row.tag, row.frames, bitmap); break;
        case ControlKind::OnOffButton: c = std::make_unique<gui::OnOffButton>(r, this, row.tag, bitmap); break;
        case ControlKind::HorizontalSwitch:
            c = std::make_unique<gui::HorizontalSwitch>(r, this, row.tag, row.frames, bitmap);
            break;
        case ControlKind::MovieBitmap: c = std::make_unique<gui::MovieBitmap>(r, this, row.tag, row.frames, bitmap); break;
        case ControlKind::StepButton: c = std::make_unique<StepButton>(r, this, row.tag, bitmap); break;
        case ControlKind::DragField: c = std::make_unique<DragField>(r, this, row.tag); break;
        case ControlKind::SplashScreen: {
            const ControlRect& d = kRearPanelDisplay;
            c = std::make_unique<gui::SplashScreen>(r, this, row.tag, bitmap, gui::Rect{d.left, d.top, d.right, d.bottom});
            break;
        }
    }
    if (row.kind == ControlKind::DragKnob || row.kind == ControlKind::HorizontalSwitch)
        c->setDefaultValue(kEditorForm.restoredValueOf(row));
    if (row.start != StartValue::Unset) c->setValue(startValue(row));
    return frame_->add(std::move(c));
}

bool OrvoEditor::open(void* parent) {
    Editor::open(parent);
    model_.opened();
    std::map<int32_t, gui::BitmapRef> bitmaps;
    for (const PanelBitmap& b : kPanelBitmaps) bitmaps[b.id] = bitmaps_ ? bitmaps_(b.id) : nullptr;
    const gui::BitmapRef& background = bitmaps[art::kFrontPanel];
    rect_ = background ? gui::Rect{0, 0, background->width(), background->height()}
                       : gui::Rect{0, 0, kPanelWidth, kPanelHeight};
    frame_ = std::make_unique<gui::Frame>(rect_, this);
    frame_->setBackground(background);
    for (const PanelControl& row : kPanelControls) {
        const auto found = bitmaps.find(row.bitmapId);
        controls_[row.tag] = makeControl(row, found == bitmaps.end() ? nullptr : found->second);
    }
    model_.started();
    return true;
}

void OrvoEditor::close() {
    model_.closed();
    frame_.reset();
    controls_.fill(nullptr);
    Editor::close();
}

void OrvoEditor::beginEdit(int32_t tag) { model_.editBegins(tag); }

void OrvoEditor::endEdit(int32_t tag) { model_.editEnds(tag); }

void OrvoEditor::idle() {
    model_.idle();
    if (model_.isOpen()) Editor::idle();
}

void OrvoEditor::valueChanged(gui::Control& control) {
    const bool stepper = control.tag() >= kTagLeftDelayLeftStep && control.tag() <= kTagModulationRightStep;
    model_.controlChanged(control.tag(), control.value(),
                          stepper ? static_cast<StepButton&>(control).stepMultiplier() : 1.0f);
}

}  // namespace corvane
