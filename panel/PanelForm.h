// The two forms the front panel takes: the plug-in's editor and the
// DirectX filter's property page. Both build on the same table, artwork,
// readout, drag and steppers and reach their effect through a PanelPort;
// this record names the figures in which the page differs, and why, and
// both forms read them from here. The page's handling of its events and of
// its 50 ms refresh is still its own (dx/page/PageLogic).
#pragma once

#include <cmath>
#include <cstdint>

#include "params/Maths.h"
#include "panel/PanelLayout.h"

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

struct PanelForm {
    // The page's dialog template places two knobs a pixel away from the
    // editor's layout, and clips them to its own sizes: the cutoff knob one
    // pixel left and down at 36 x 36, the LFO offset knob one pixel wider.
    // The page's picture is the dialog's, so the page keeps its places.
    const MovedControl* moved;
    int32_t movedCount;

    // The link copy sends the other channel's parameters in this order (the
    // left line's named): the editor the buttons before the switches and
    // the time last, the page the range and the mode before the buttons and
    // the time before the note value. Hosts record the copy as it comes, so
    // each form keeps the order its recordings hold.
    const int32_t* linkCopyOrder;

    // The meters' scale, from the level of the lowest lamp (at and below
    // the peak given, the meter is dark) to 0 dB, and the time a meter
    // takes to fall from full scale. The editor's five lamps are marked 0
    // to -24 dB and fall by the time passed between the host's idle calls;
    // the page spreads its 20 steps over 36 dB and falls one step a tick of
    // its own 50 ms timer.
    float meterFloorDb;
    float meterFloorPeak;
    float meterFallMs;

    // Half a period of a clamped note value's blinking. The editor blinks
    // at its idle calls, the page by its timer's ticks, in half-periods of
    // ten of them.
    uint32_t blinkHalfPeriodMs;

    // Control + click restores the parameter's default (Parameters.cpp),
    // except on the knobs listed here, which restore the setting each
    // form's panel was designed to come back to: a short envelope and half
    // the damping on the editor, a little damping on the page.
    const RestoredValue* restored;
    int32_t restoredCount;

    // The rectangle a control of the table takes in this form.
    ControlRect rectOf(const PanelControl& control) const {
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

inline constexpr RestoredValue kEditorRestoredValues[] = {
    {kModEnvSpeed, 11.0f / 111.0f},
    {kRvbDamp, 0.5f},
    {kRvbAmt, 0.0f},
};
inline constexpr RestoredValue kPageRestoredValues[] = {
    {kRvbDamp, 0.1f},
};

inline constexpr int32_t kEditorLinkCopyOrder[] = {kDlyLFb,    kDlyLFbPan, kDlyLFbInv, kDlyLDlyInv, kDlyLMode,
                                                   kDlyLRange, kDlyLNum,   kDlyLDen,   kDlyLTime};
inline constexpr int32_t kPageLinkCopyOrder[] = {kDlyLFb,     kDlyLFbPan, kDlyLRange, kDlyLMode, kDlyLFbInv,
                                                 kDlyLDlyInv, kDlyLTime,  kDlyLNum,   kDlyLDen};
constexpr int32_t kLinkCopyCount = 9;

inline constexpr PanelForm kEditorForm{
    nullptr, 0, kEditorLinkCopyOrder, -24.0f, 0.0630957344f /* 10^-1.2 */, 500.0f, 250, kEditorRestoredValues, 3};
inline constexpr PanelForm kPageForm{
    kPageMovedControls, 2, kPageLinkCopyOrder, -36.0f, 0.0158489319f /* 10^-1.8 */, 1000.0f, 500, kPageRestoredValues, 1};

}  // namespace corvane
