// The property page's controls: one row per control with its dialog id,
// kind, tag and place in pixels on the 875 x 155 front panel. Tags below
// 50 are parameter indices; the others name a role (channel lamps 53 and
// 54, the active lamp 55, kick buttons 66 to 71, wave lamps 72 to 76).
#pragma once

#include <array>
#include <cstdint>

namespace corvane::dx {

enum class ControlKind : uint8_t { Knob, DragStrip, PushButton, Switch, Lamp, KickButton, FilmStrip };

struct PageControl {
    int32_t id;
    ControlKind kind;
    int32_t tag;  // -1 for the film strips, which have none
    int32_t x, y, width, height;
    float defaultValue;  // knobs only
};

constexpr int32_t kPageControlCount = 68;
constexpr int32_t kPanelWidth = 875, kPanelHeight = 155;

// Roles that are not parameters.
constexpr int32_t kTagLeftLamp = 53, kTagRightLamp = 54, kTagActiveLamp = 55;
constexpr int32_t kTagFirstKick = 66, kTagLastKick = 71;
constexpr int32_t kTagFirstWave = 72, kTagLastWave = 76;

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
