// The property page's front panel on the GUI kit: the editor's background
// and film strips, one control per row of the page's table, and the
// panel's model in the page's form behind them, with the filter reached
// through the page's port. Events of the controls go to the model, which
// sets and reads the controls by tag as the panel's view of them.
#pragma once

#include <array>
#include <memory>

#include "gui/Editor.h"
#include "dx/page/PageLayout.h"
#include "dx/page/PagePort.h"
#include "panel/PanelModel.h"

namespace corvane::dx {

class PagePanel : public gui::Editor, public gui::ControlListener, private PanelView {
public:
    PagePanel();
    ~PagePanel() override;

    // The filter's interfaces, or null: the caller keeps them referenced.
    // The model runs while the page has the media parameters.
    void setObjects(IMediaParams* params, IParamCaptureCallback* capture);
    const PanelModel& model() const { return model_; }
    gui::Control& control(int32_t row) { return *controls_[row]; }

    // The timer's tick: the model's idle.
    void tick() { model_.idle(); }

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    void valueChanged(gui::Control& control) override;

private:
    float controlValue(int32_t tag) const override;
    // A film strip shows whole frames: its value is rounded to one.
    void setControlValue(int32_t tag, float value) override;

    PagePort port_;
    PanelModel model_;
    std::array<gui::Control*, kPageControlCount> controls_{};
};

}  // namespace corvane::dx
