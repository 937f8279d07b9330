// The property page's front panel on the GUI kit: the editor's background
// and film strips, one control per row of the page's table, and the page's
// logic behind them. Events of the controls go to the logic, which sets
// and reads the controls by tag as the panel's view of them.
//
// The kick buttons are the panel's steppers; their click code comes from
// the stepper's multiplier: 1 for a left click, 4 with Shift, 8 with
// Control (Control wins). In time mode it picks the step (0.001, 0.01,
// 0.1); in note mode 1 steps up and the others step down.
#pragma once

#include <array>
#include <memory>

#include "gui/Editor.h"
#include "dx/page/PageLogic.h"

namespace corvane::dx {

class PagePanel : public gui::Editor, public gui::ControlListener, private PanelView {
public:
    static constexpr int32_t kClickCode = 1, kShiftClickCode = 4, kControlClickCode = 8;

    PagePanel();
    ~PagePanel() override;

    PageLogic& logic() { return logic_; }
    gui::Control& control(int32_t row) { return *controls_[row]; }

    // The timer's tick: the logic's refresh.
    void tick() { logic_.tick(); }

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    void valueChanged(gui::Control& control) override;

private:
    int32_t rowOf(const gui::Control& control) const;
    int32_t integerOf(int32_t row) const;  // the control's position, state or frame
    float controlValue(int32_t tag) const override;
    void setControlValue(int32_t tag, float value) override;

    PageLogic logic_;
    std::array<gui::Control*, kPageControlCount> controls_{};
    std::array<int32_t, kPageControlCount> frames_{};  // of each control's film strip
};

}  // namespace corvane::dx
