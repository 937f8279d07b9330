// What the property page does, without a window: it follows the filter's
// media parameters every 50 ms tick, shows values on the LED readout and
// turns the controls' events into capture calls, all through its port. It
// sets and reads the controls' state (a knob's value, a switch's position,
// a lamp's light, a film strip's frame) through the panel's view of them;
// the parameter values themselves are read from the filter on every use.
//
// Runs on the host's interface thread only.
#pragma once

#include <cstdint>

#include "dx/kit/ComTypes.h"
#include "panel/LedReadout.h"
#include "panel/PanelForm.h"
#include "dx/page/PageLayout.h"
#include "dx/page/PagePort.h"
#include "panel/PanelView.h"
#include "params/Parameters.h"

namespace corvane::dx {

class PageLogic {
public:
    // view: the page's controls; the logic sets and reads their state.
    explicit PageLogic(PanelView& view) : view_(view) {}

    static constexpr int32_t kTickMs = 50;
    static constexpr int32_t kHoldTicks = kReadoutHoldMs / kTickMs;
    static constexpr int32_t kBlinkTicks = kPageForm.blinkHalfPeriodMs / kTickMs;

    // What the readout follows when no touched value is held.
    enum DisplayMode : int32_t { kShowsLfo = 0, kShowsLeft = 1, kShowsRight = 2, kShowsTouched = 3 };

    // The filter's interfaces, or null: the caller keeps them referenced.
    void setObjects(IMediaParams* params, IParamCaptureCallback* capture);
    // The dialog starts, its controls made: readout state, knob defaults.
    void start();
    // One refresh of the timer; nothing before the objects arrive.
    void tick();

    // Events of the controls.
    void dragBegins(int32_t tag);
    void dragEnds(int32_t tag);
    void knobValue(int32_t tag, float v);       // knobs and drag strips
    void buttonValue(int32_t tag, int32_t v);   // push buttons, switches, lamps
    void kick(int32_t tag, int32_t code);       // kick buttons

    // The readout's state.
    int32_t displayMode = kShowsTouched;
    int32_t holdTicks = 0;
    bool isDragging = false;
    int32_t blinkTicks = kBlinkTicks;
    bool blinkPhase = true;
    bool overRange = false;

private:
    enum Section : int32_t { kLeft = 0, kRight = 1, kLfo = 2 };

    float get(int32_t index) const;
    int32_t getStep(int32_t index) const;
    void fullSend(int32_t index, float x);
    void change(int32_t index, float x);
    bool linkLit() const { return position(kDlyLink) == 1; }
    bool inNoteMode(int32_t section) const;  // by the section's mode switch

    // A switch's position, a button's or lamp's state, a film strip's frame.
    int32_t position(int32_t tag) const;
    void setPosition(int32_t tag, int32_t position);

    void writeDelayNote(int32_t channel);
    void writeLfoNote();
    void followTempo();

    void refreshMeter(float peak, int32_t tag);
    void refreshControls();
    void refreshReadout();
    void linkCopy();
    void changeRange(int32_t channel, int32_t v);
    void changeDelayMode(int32_t channel, int32_t v);
    void kickDelay(int32_t channel, bool first, int32_t code, float step);
    void kickLfo(bool first, int32_t code);

    // The readout: shown on its ten film strips, and kept for the blinking.
    void show(const LedReadout& led);  // held for kHoldTicks
    void display(const LedReadout& led);
    void clearReadout() { display({}); }
    void saveReadout() { savedReadout_ = shown_; }
    void restoreReadout() { display(savedReadout_); }
    void showDelayTime(double t, int32_t channel);
    void showNoteRatio(int32_t section);

    PanelView& view_;
    PagePort port_;
    LedReadout shown_;
    LedReadout savedReadout_;
};

}  // namespace corvane::dx
