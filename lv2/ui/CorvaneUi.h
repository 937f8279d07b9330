// The LV2 form's user interface: the front panel, as in the VST editor, with
// the plug-in's control ports behind it. The UI has no way into the plug-in
// itself, so it keeps a core of its own that never renders: the host's port
// values go into it, the panel reads and sets it, and every value the panel
// sets is written to its port, converted to the port's units. The input
// meters arrive as the meter ports' values.
//
// Threads: everything here runs on the host's UI thread.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/ui/ui.h>

#include "core/CorvaneCore.h"
#include "panel/OrvoEditor.h"
#include "panel/PanelPort.h"
#include "gui/Window.h"

namespace corvane::lv2 {

// Where the UI's port writes go: the host's write function and its
// controller, and the host's edit gestures if it gives them.
struct UiHost {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;
};

class CorvaneUi final : private PanelPort {
public:
    // sampleRate: the host's, or 0 when it tells none.
    CorvaneUi(const UiHost& host, float sampleRate, BitmapLoader bitmaps, gui::TickSource ticks = gui::systemTicks());
    ~CorvaneUi();
    CorvaneUi(const CorvaneUi&) = delete;
    CorvaneUi& operator=(const CorvaneUi&) = delete;

    // The panel in a child window of parent (an X11 Window id); false when
    // no window can be made there. Without windows, the panel alone.
    bool open(void* parent, gui::WindowFactory windows);
    gui::Window* window() const { return window_.get(); }

    // A port's new value as the host gives it: float protocol only.
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // The host's idle call: 0 while the window lives.
    int idle();

    OrvoEditor& editor() { return editor_; }

private:
    float getParameter(int32_t index) const override { return core_.getParameter(index); }
    void setParameterAutomated(int32_t index, float value) override;
    void setParameterQuietly(int32_t index, float value) override { setParameterAutomated(index, value); }
    void beginEdit(int32_t index) override { touch(index, true); }
    void endEdit(int32_t index) override { touch(index, false); }
    float sampleRate() const override { return core_.sampleRate(); }
    float delayTimeMs(int32_t line) const override { return core_.delayTimeMs(line); }
    uint64_t takeChangedParameters() override { return core_.takeChangedParameters(ChangeReader::Editor); }
    bool takeOutOfRange(TempoTarget target, bool& on) override { return core_.takeOutOfRange(target, on); }
    void takeInputPeaks(float& left, float& right) override;

    void touch(int32_t index, bool grabbed);

    UiHost host_;
    CorvaneCore core_;
    OrvoEditor editor_;
    std::unique_ptr<gui::Window> window_;
    // The largest meter value since the panel last read them.
    float peaks_[2] = {0.0f, 0.0f};
};

}  // namespace corvane::lv2
