// What the property page does, without a window: it follows the filter's
// media parameters every 50 ms tick, shows values on the LED readout and
// turns the controls' events into capture calls, all through its port. It sets and reads the
// controls' own state (a knob's value, a switch's position, a lamp's light,
// a film strip's frame) in `controls`, which the page's window draws; the
// parameter values themselves are read from the filter on every use.
//
// Runs on the host's interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "ComTypes.h"
#include "LedReadout.h"
#include "PanelForm.h"
#include "PageLayout.h"
#include "PagePort.h"
#include "Parameters.h"

namespace corvane::dx {

// A control's own state: `value` for knobs and drag strips, `integer` for
// the state of a button or lamp, a switch's position, a film strip's frame.
struct ControlState {
    float value = 0.0f;
    int32_t integer = 0;
};

class PageLogic {
public:
    static constexpr int32_t kTickMs = 50;
    static constexpr int32_t kHoldTicks = kReadoutHoldMs / kTickMs;
    static constexpr int32_t kBlinkTicks = kPageForm.blinkHalfPeriodMs / kTickMs;

    // What the readout follows when no touched value is held.
    enum DisplayMode : int32_t { kShowsLfo = 0, kShowsLeft = 1, kShowsRight = 2, kShowsTouched = 3 };

    // The filter's interfaces, or null: the caller keeps them referenced.
    void setObjects(IMediaParams* params, IParamCaptureCallback* capture);
    // The dialog starts: readout state, knob defaults.
    void start();
    // One refresh of the timer; nothing before the objects arrive.
    void tick();

    // Events of the controls.
    void dragBegins(int32_t tag);
    void dragEnds(int32_t tag);
    void knobValue(int32_t tag, float v);       // knobs and drag strips
    void buttonValue(int32_t tag, int32_t v);   // push buttons, switches, lamps
    void kick(int32_t tag, int32_t code);       // kick buttons

    ControlState& byTag(int32_t tag) { return controls[rowOfTag(tag)]; }
    ControlState& byId(int32_t id) { return controls[rowOfId(id)]; }

    // Indexed like pageControls().
    std::array<ControlState, kPageControlCount> controls{};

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
    bool linkLit() { return byTag(kDlyLink).integer == 1; }
    bool inNoteMode(int32_t section);  // by the section's mode switch

    void writeDelayNote(int32_t channel);
    void writeLfoNote();
    void followTempo();

    void refreshMeter(float peak, int32_t id);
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

    PagePort port_;
    LedReadout shown_;
    LedReadout savedReadout_;
};

}  // namespace corvane::dx
