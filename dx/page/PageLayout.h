// The property page's controls: the panel's controls in the order of the
// page's dialog, each with its dialog id and the kind of control the page
// makes of it. Tags, bitmaps and places are the panel's (PanelLayout.h).
#pragma once

#include <array>
#include <cstdint>

#include "panel/PanelLayout.h"

namespace corvane::dx {

enum class ControlKind : uint8_t { Knob, DragStrip, PushButton, Switch, Lamp, KickButton, FilmStrip };

struct PageControl {
    int32_t id;
    ControlKind kind;
    int32_t tag;  // the panel's tag
    int32_t x, y, width, height;
    int32_t bitmapId;    // art::kNone for the drag strips
    int32_t frames;      // of the film strip, 1 for the drag strips
    float defaultValue;  // knobs only
};

constexpr int32_t kPageControlCount = 68;

// The film strips of the readout and the meters, by dialog id.
constexpr int32_t kIdLeftMeter = 1054, kIdRightMeter = 1055;
constexpr int32_t kIdFirstDigit = 1056;  // four digits, then three points, then three colons
constexpr int32_t kIdFirstPoint = 1060, kIdFirstColon = 1063;
constexpr int32_t kReadoutControls = 10;

const std::array<PageControl, kPageControlCount>& pageControls();

// Row in pageControls() of the control with this tag or id, -1 when none.
int32_t rowOfTag(int32_t tag);
int32_t rowOfId(int32_t id);

}  // namespace corvane::dx
