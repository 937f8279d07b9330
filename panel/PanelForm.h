// The two forms the front panel takes: the plug-in's editor and the
// DirectX filter's property page. They share the table, the artwork and
// the behaviour; this record names each point where the page differs, and
// why, so that no difference lives anywhere else.
#pragma once

#include <cstdint>

#include "PanelLayout.h"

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

struct PanelForm {
    // The page's dialog template places two knobs a pixel away from the
    // editor's layout, and clips them to its own sizes: the cutoff knob one
    // pixel left and down at 36 x 36, the LFO offset knob one pixel wider.
    // The page's picture is the dialog's, so the page keeps its places.
    const MovedControl* moved;
    int32_t movedCount;

    // Control + click restores the parameter's default (Parameters.cpp),
    // except on the knobs listed here: each form's own design sets these
    // restore values, and users of each know them.
    const RestoredValue* restored;
    int32_t restoredCount;

    // The rectangle a control of the table takes in this form.
    ControlRect rectOf(const PanelControl& control) const {
        for (int32_t i = 0; i < movedCount; ++i)
            if (moved[i].tag == control.tag) return moved[i].rect;
        return control.rect;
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

inline constexpr PanelForm kEditorForm{nullptr, 0, kEditorRestoredValues, 3};
inline constexpr PanelForm kPageForm{kPageMovedControls, 2, kPageRestoredValues, 1};

}  // namespace corvane
