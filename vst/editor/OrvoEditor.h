// The effect's editor: the front panel of the unit with its knobs,
// switches, lamp buttons, LED readout and input meters, and the rear panel
// a click on the logo brings up.
//
// Threads: everything here runs on the editor's thread. Changes of the
// parameters, the out-of-range states and the input peaks are taken from
// the effect's change flags at idle and applied there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "Bitmap.h"
#include "DragControls.h"
#include "Editor.h"
#include "LedReadout.h"
#include "PanelLayout.h"
#include "PanelPort.h"

namespace corvane {

// The decoded bitmap of a resource id, null when there is none.
using BitmapLoader = std::function<gui::BitmapRef(int32_t id)>;

class OrvoEditor : public gui::Editor, public gui::ControlListener {
public:
    static constexpr uint32_t kRevertMs = 2000;
    static constexpr uint32_t kBlinkHalfPeriodMs = 250;
    static constexpr float kMeterFloor = 0.0630957344f;  // 10^-1.2, -24 dB
    static constexpr float kMeterFallMs = 500.0f;         // full scale

    OrvoEditor(PanelPort& effect, BitmapLoader bitmaps, gui::TickSource ticks = gui::systemTicks());

    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool isOpen() const { return editorOpen_; }

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    void valueChanged(gui::Control& control) override;

    // What the readout shows: a parameter index, or 52 / 53 for the left or
    // right delay's time or note ratio.
    int32_t displayIndex() const { return displayIndex_; }
    int32_t channelSelection() const { return channelSelection_; }
    bool linkActive() const { return linkActive_; }
    // The control of a tag while open, else null.
    gui::Control* control(int32_t tag) const;

private:
    enum Section : int32_t { kModulation = 0, kLeftDelay = 1, kRightDelay = 2, kSections = 3 };
    static constexpr int32_t kTagCount = kLastPanelOnlyTag + 1;

    // The per-parameter notification: moves the controls of index.
    void setParameter(int32_t index, float value);
    void applyChanges();
    void flagOutOfRange(Section section, bool on);
    void refreshDisplay();
    void showReadout(const LedReadout& led);
    void updateMeters(uint32_t now);
    void updateChannelLabels();
    void updateWaveButtons();
    void linkCopy();

    void set(int32_t index, float value) { effect_.setParameterAutomated(index, value); }
    float parameter(int32_t index) const { return effect_.getParameter(index); }
    void setControl(int32_t tag, float value);
    void touch(int32_t index);
    void select(int32_t channel);
    void restartBlink() { blinkStart_ = now(); }
    void delayStepper(int32_t tag, float multiplier, bool pressed);
    void modulationStepper(int32_t tag, float multiplier);
    gui::Control* makeControl(const PanelControl& row, const gui::BitmapRef& bitmap);
    float startValue(const PanelControl& row) const;

    PanelPort& effect_;
    BitmapLoader bitmaps_;
    bool editorOpen_ = false;
    bool linkActive_ = true;
    int32_t displayIndex_ = kTagLeftDelayLabel;
    int32_t displayFallback_ = kTagLeftDelayLabel;
    int32_t channelSelection_ = kTagLeftDelayLabel;
    bool revertPending_ = false;
    uint32_t revertStart_ = 0;
    std::array<bool, kSections> outOfRange_{};
    std::array<bool, kSections> blinkPhase_{true, true, true};
    uint32_t blinkStart_ = 0;
    uint32_t meterStamp_ = 0;
    std::array<gui::Control*, kTagCount> controls_{};
};

}  // namespace corvane
