// The front panel's behaviour: what a gesture on a control does to the
// parameters, how the controls follow the parameters, the link between
// the two delay channels, the steppers, what the LED readout shows and
// when, the blinking of a clamped note value, and the input meters. It
// reaches the effect only through its port and its controls only through
// its view, so every front end that shows the panel is a port of it; the
// form (PanelForm.h) names where the property page's behaviour differs.
//
// Threads: the panel's own, which is the thread of the view.
#pragma once

#include <array>
#include <cstdint>

#include "gui/Editor.h"
#include "panel/LedReadout.h"
#include "panel/PanelForm.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPort.h"
#include "panel/PanelView.h"

namespace corvane {

class PanelModel {
public:
    // clock: milliseconds, wrapping at 32 bits; a form that counts its
    // idle calls as ticks (PanelForm::tickMs) does not read it.
    PanelModel(PanelPort& port, PanelView& view, gui::TickSource clock, const PanelForm& form = kEditorForm);

    // The view is about to make its controls: the link follows the effect.
    void opened();
    // The controls exist and show their start values.
    void started();
    void closed() { open_ = false; }
    bool isOpen() const { return open_; }
    // The panel's idle call: the controls, the readout, the meters.
    void idle();

    // A gesture moved the control of tag to value; a stepper gives its step
    // multiplier (1, 10 or 100).
    void controlChanged(int32_t tag, float value, float stepMultiplier = 1.0f);
    // The host's edit gesture around a drag of the control of tag.
    void editBegins(int32_t tag);
    void editEnds(int32_t tag);

    bool linkActive() const { return linkActive_; }
    // What the readout shows: a parameter index, or 52 / 53 for the left or
    // right delay's time or note ratio.
    int32_t displayIndex() const;
    // 52 or 53.
    int32_t channelSelection() const;
    // A touched value is on the readout until its hold ends.
    bool holdsTouchedValue() const { return revertPending_; }

private:
    enum Section : int32_t { kModulation = 0, kLeftDelay = 1, kRightDelay = 2, kSections = 3 };

    uint32_t now() const { return form_.tickMs != 0 ? ticks_ * form_.tickMs : clock_(); }

    // The per-parameter notification: moves the controls of index.
    void setParameter(int32_t index, float value);
    void applyChanges();
    void refreshControls();
    void flagOutOfRange(Section section, bool on);
    void advanceBlink(uint32_t now);
    void refreshDisplay();
    void showReadout(const LedReadout& led);
    void updateMeters(uint32_t now);
    void updateChannelLabels();
    void updateWaveButtons();
    void linkCopy();

    void set(int32_t index, float value) { port_.setParameterAutomated(index, value); }
    // The value in an edit of its own, or set as a gesture's part.
    void write(int32_t index, float value, bool ownEdit);
    float parameter(int32_t index) const { return port_.getParameter(index); }
    void setControl(int32_t tag, float value) { view_.setControlValue(tag, value); }
    float fieldValue(float parameterValue) const;
    void touch(int32_t index);
    void select(int32_t channel);
    // The channel's value on the readout after a gesture on a delay control.
    void showChannel(int32_t channel, int32_t index);
    void chooseChannel(int32_t channel);
    void restartBlink();
    void feedback(int32_t tag, float v);
    void feedbackPan(int32_t tag, float v);
    void lfoRate(float v);
    bool delayTime(int32_t tag, float v);
    void waveLamp(int32_t tag);
    void inverter(int32_t tag, float v);
    void delayStepper(int32_t tag, float multiplier, bool pressed);
    void modulationStepper(int32_t tag, float multiplier);
    void delayMode(int32_t tag, float v);
    void delayRange(int32_t tag, float v);
    void followTempo();
    // The note value of line written onto line onto: its range and time.
    void writeDelayNote(int32_t line, int32_t onto);
    void writeLfoNote();

    PanelPort& port_;
    PanelView& view_;
    const PanelForm& form_;
    gui::TickSource clock_;
    bool open_ = false;
    bool linkActive_ = true;
    bool dragging_ = false;
    int32_t displayIndex_ = kTagLeftDelayLabel;
    int32_t displayFallback_ = kTagLeftDelayLabel;
    int32_t channelSelection_ = kTagLeftDelayLabel;
    bool revertPending_ = false;
    uint32_t revertStart_ = 0;
    std::array<bool, kSections> outOfRange_{};
    std::array<bool, kSections> blinkPhase_{true, true, true};
    uint32_t blinkStart_ = 0;
    uint32_t blinkTicks_ = 0;
    uint32_t meterStamp_ = 0;
    uint32_t ticks_ = 0;
};

}  // namespace corvane
