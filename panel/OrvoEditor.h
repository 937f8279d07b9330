// The effect's editor: the front panel as a plug-in editor, its controls on
// the GUI kit and its behaviour the panel's model, with the effect as the
// model's port; each plug-in form shows it in its host's window. A click on
// the logo brings up the rear panel.
//
// Threads: everything here runs on the editor's thread. Changes of the
// parameters, the out-of-range states and the input peaks are taken from
// the effect's change flags at idle and applied there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gui/Bitmap.h"
#include "gui/Editor.h"
#include "panel/PanelLayout.h"
#include "panel/PanelModel.h"
#include "panel/PanelPort.h"

namespace corvane {

// The decoded bitmap of a resource id, null when there is none.
using BitmapLoader = std::function<gui::BitmapRef(int32_t id)>;

// Orvo is the maker's name; the system's own classes carry it.
class OrvoEditor : public gui::Editor, public gui::ControlListener, private PanelView {
public:
    OrvoEditor(PanelPort& effect, BitmapLoader bitmaps, gui::TickSource ticks = gui::systemTicks());

    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool isOpen() const { return model_.isOpen(); }

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    void valueChanged(gui::Control& control) override;

    int32_t displayIndex() const { return model_.displayIndex(); }
    int32_t channelSelection() const { return model_.channelSelection(); }
    bool linkActive() const { return model_.linkActive(); }
    // The control of a tag while open, else null.
    gui::Control* control(int32_t tag) const;

private:
    static constexpr int32_t kTagCount = kLastPanelOnlyTag + 1;

    float controlValue(int32_t tag) const override;
    void setControlValue(int32_t tag, float value) override;
    gui::Control* makeControl(const PanelControl& row, const gui::BitmapRef& bitmap);
    float startValue(const PanelControl& row) const;

    PanelPort& effect_;
    BitmapLoader bitmaps_;
    PanelModel model_;
    std::array<gui::Control*, kTagCount> controls_{};
};

}  // namespace corvane
