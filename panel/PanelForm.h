// The two forms the front panel takes: the plug-in's editor and the audio
// filter's property page. Both are the same model (PanelModel) on
// the same table, artwork, readout, drag and steppers, each reaching its
// effect through a PanelPort; this record names every point at which the
// page behaves otherwise, and why. A member's default is the editor's;
// kPageForm sets the page's.
#pragma once

#include <cmath>
#include <cstdint>

#include "panel/EditorReadout.h"
#include "panel/LedReadout.h"
#include "params/Maths.h"
#include "panel/PageReadout.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPort.h"

namespace corvane {

// A control the form places other than the panel's table does.
struct MovedControl {
    int32_t tag;
    ControlRect rect;
};

// A knob whose Control + click restores another value than its parameter's
// default.
struct RestoredValue {
    int32_t tag;
    float value;
};

// How long a touched value stays on the readout, in either form.
constexpr uint32_t kReadoutHoldMs = 2000;

inline constexpr RestoredValue kEditorRestoredValues[] = {
    {kModEnvSpeed, 11.0f / 111.0f},
    {kRvbDamp, 0.5f},
    {kRvbAmt, 0.0f},
};
inline constexpr int32_t kEditorLinkCopyOrder[] = {kDlyLFb,    kDlyLFbPan, kDlyLFbInv, kDlyLDlyInv, kDlyLMode,
                                                   kDlyLRange, kDlyLNum,   kDlyLDen,   kDlyLTime};
constexpr int32_t kLinkCopyCount = 9;

struct PanelForm {
    // The page's dialog template places two knobs a pixel away from the
    // editor's layout, and clips them to its own sizes: the cutoff knob one
    // pixel left and down at 36 x 36, the LFO offset knob one pixel wider.
    // The page's picture is the dialog's, so the page keeps its places.
    const MovedControl* moved = nullptr;
    int32_t movedCount = 0;

    // The link copy sends the other channel's parameters in this order (the
    // left line's named): the editor the buttons before the switches and
    // the time last, the page the range and the mode before the buttons and
    // the time before the note value. Hosts record the copy as it comes, so
    // each form keeps the order its recordings hold.
    const int32_t* linkCopyOrder = kEditorLinkCopyOrder;

    // The meters' scale, from the level of the lowest lamp (at and below
    // the peak given, the meter is dark) to 0 dB, and the time a meter
    // takes to fall from full scale. The editor's five lamps are marked 0
    // to -24 dB and fall by the time passed between the host's idle calls;
    // the page spreads its 20 steps over 36 dB and falls one step a tick.
    float meterFloorDb = -24.0f;
    float meterFloorPeak = 0.0630957344f;  // 10^-1.2
    float meterFallMs = 500.0f;

    // Half a period of a clamped note value's blinking: the editor's ends
    // at the first idle call more than this after it began, the page's
    // after this many milliseconds of its timer's ticks.
    uint32_t blinkHalfPeriodMs = 250;

    // Control + click restores the parameter's default (Parameters.cpp),
    // except on the knobs listed here, which restore the setting each
    // form's panel was designed to come back to: a short envelope and half
    // the damping on the editor, a little damping on the page.
    const RestoredValue* restored = kEditorRestoredValues;
    int32_t restoredCount = 3;

    // What the readout shows for a parameter index: the editor the
    // quantity the engine works with now, the page a notation of the
    // published value alone, as the filter tells it nothing else.
    LedReadout (*readout)(int32_t index, const PanelPort& port) = editorReadout;

    // 0: the editor measures the hold and the blinking on its clock between
    // the host's idle calls. The page's idle is its own timer, and it counts
    // both in the timer's ticks of this many milliseconds.
    uint32_t tickMs = 0;

    // The page holds a touched value for as long as its control is dragged,
    // held still or not; the editor's hold runs from the last movement.
    bool holdsWhileDragging = false;

    // The page keeps no copy of the parameters and is told of no change: on
    // each tick it sets every control but the drag strips from the filter's
    // values. The editor moves the controls of the changes flagged to it,
    // and reacts to them (a mode's blinking, the link's copy).
    bool refreshesEveryControl = false;

    // The filter has no host tempo: while a section is in note mode the
    // page works out its note value and writes the range and time (or the
    // LFO rate) itself, on each tick and whenever the tempo, a mode or a
    // note step changes. The editor's engine follows the tempo itself.
    bool followsTempo = false;

    // On the page only a click on a channel lamp chooses the channel, which
    // the lamps hold (both lit while linked, the left one then chosen); a
    // delay control touched shows its own value for the hold's time. On
    // the editor every delay control chooses its channel.
    bool lampOnlySelection = false;

    // A linked feedback knob sends its own side first and then the other
    // (the page), or the left and then the right (the editor).
    bool touchedSideFirst = false;

    // The page's range switch keeps the delay time in ms wherever the new
    // range reaches it, and works in either mode (in note mode the next
    // tick's note value takes over). The editor's engine rescales the time
    // itself, and its switch is held in note mode.
    bool rangeKeepsMs = false;

    // The page's steppers write like the rest of the page, each value in
    // its own edit for the host, times in thousandths; the editor's
    // steppers announce no edit gesture.
    bool steppersSendFully = false;

    // The page copies the link when its button is pressed, either way, each
    // value in its own edit and the button's controls moved at once, and
    // then sends the link for the host to record. The editor copies when
    // the parameter becomes 1, whoever set it, and sets the link without
    // telling the host.
    bool linkCopiesOnPress = false;

    // On the page the wave lamps are the positions of `Mod LfoWave`: a
    // click sends the lamp's wave, inside an edit of that parameter. On the
    // editor a click on the lit lamp restarts the LFO (`Mod LfoInit`).
    bool waveLampsSendWave = false;

    // The editor's LFO rate knob and mode switch show the rate or the note
    // ratio, whichever the mode gives. The page shows the ratio when the
    // switch goes to note mode and the rate when the knob turns it in free
    // mode, and leaves the readout alone otherwise.
    bool lfoReadoutFollowsMode = true;

    // While linked, the page's pan knob shows the other side's pan, the
    // one it has just mirrored; the editor's shows its own.
    bool linkedPanShowsPartner = false;

    // The page's drag strips move the delay times and the tempo linearly
    // (times in thousandths, the tempo in steps of 0.1 BPM) and take their
    // parameter's value when a drag begins, the timer leaving them alone.
    // The editor's drag fields move them on a square-root scale and follow
    // the parameters.
    bool dragStripsLinear = false;

    // The rectangle a control of the table takes in this form.
    constexpr ControlRect rectOf(const PanelControl& control) const {
        for (int32_t i = 0; i < movedCount; ++i)
            if (moved[i].tag == control.tag) return moved[i].rect;
        return control.rect;
    }
    // The share of a meter a peak magnitude lights: none at and below the
    // floor, all of it from 0 dB.
    float meterShare(float peak) const {
        const float level = peak <= meterFloorPeak ? meterFloorDb : std::fmin(20.0f * math::log10(peak), 0.0f);
        return 1.0f + level / -meterFloorDb;
    }
    // What Control + click restores on a knob or a switch.
    float restoredValueOf(const PanelControl& control) const {
        for (int32_t i = 0; i < restoredCount; ++i)
            if (restored[i].tag == control.tag) return restored[i].value;
        return defaultValueOf(control);
    }
};

inline constexpr MovedControl kPageMovedControls[] = {
    {kFltCutoff, {439, 29, 475, 65}},
    {kModLfoOffset, {439, 93, 476, 130}},
};
inline constexpr RestoredValue kPageRestoredValues[] = {
    {kRvbDamp, 0.1f},
};
inline constexpr int32_t kPageLinkCopyOrder[] = {kDlyLFb,     kDlyLFbPan, kDlyLRange, kDlyLMode, kDlyLFbInv,
                                                 kDlyLDlyInv, kDlyLTime,  kDlyLNum,   kDlyLDen};

inline constexpr PanelForm kEditorForm{};

inline constexpr PanelForm kPageForm = [] {
    PanelForm f;
    f.moved = kPageMovedControls;
    f.movedCount = 2;
    f.linkCopyOrder = kPageLinkCopyOrder;
    f.meterFloorDb = -36.0f;
    f.meterFloorPeak = 0.0158489319f;  // 10^-1.8
    f.meterFallMs = 1000.0f;
    f.blinkHalfPeriodMs = 500;
    f.restored = kPageRestoredValues;
    f.restoredCount = 1;
    f.readout = pageReadout;
    f.tickMs = 50;
    f.holdsWhileDragging = true;
    f.refreshesEveryControl = true;
    f.followsTempo = true;
    f.lampOnlySelection = true;
    f.touchedSideFirst = true;
    f.rangeKeepsMs = true;
    f.steppersSendFully = true;
    f.linkCopiesOnPress = true;
    f.waveLampsSendWave = true;
    f.lfoReadoutFollowsMode = false;
    f.linkedPanShowsPartner = true;
    f.dragStripsLinear = true;
    return f;
}();

}  // namespace corvane
