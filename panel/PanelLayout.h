// The front panel: every bitmap on it and every control, with one set of
// tags. Plain data, read by the editor and the property page when they
// build their controls and by the artwork generator, which draws each
// bitmap to these sizes and places the panel's lettering and section frames
// around these rectangles.
#pragma once

#include <array>
#include <cstdint>

#include "params/Parameters.h"

namespace corvane {

constexpr int32_t kPanelWidth = 875;
constexpr int32_t kPanelHeight = 155;

// The bitmaps by what they show. The values are their resource ids, which
// are also the numbers in their file names (panel/artwork/bitmapID.bmp).
namespace art {
enum : int32_t {
    kNone = 0,
    kFrontPanel = 133,
    kRearPanel = 171,
    kLeftDelayKnob = 104,    // left feedback and pan
    kRightDelayKnob = 105,   // right feedback and pan
    kResonanceKnob = 108,
    kCutoffKnob = 109,
    kFilterModKnob = 110,
    kLfoRateKnob = 112,
    kLfoOffsetKnob = 113,
    kModSourceKnob = 114,    // source balance and envelope speed
    kDriveKnob = 115,
    kMainKnob = 116,         // input, mix, output
    kVcoManualKnob = 117,
    kVcoModKnob = 118,
    kDampKnob = 119,
    kReverbAmountKnob = 120,
    kBypassButton = 127,
    kLeftDelayInvertButton = 128,
    kRightDelayInvertButton = 129,
    kLeftFeedbackInvertButton = 130,
    kRightFeedbackInvertButton = 131,
    kLinkButton = 132,
    kDelayModeSwitch = 134,
    kLfoModeSwitch = 137,
    kReverbSwitch = 138,
    kRangeSwitch = 139,
    kFilterSwitch = 140,
    kVcoLabel = 141,
    kRightDelayLabel = 142,
    kDriveLabel = 143,
    kFilterLabel = 144,
    kMainLabel = 145,
    kModLabel = 146,
    kReverbLabel = 147,
    kLeftDelayLabel = 148,
    kLedPoint = 149,
    kLedDigit = 150,
    kLedSignDigit = 151,     // the first digit, which also shows minus and plus
    kLedColon = 153,
    kLeftDelayRightStepper = 154,
    kLeftDelayLeftStepper = 155,
    kRightDelayRightStepper = 156,
    kRightDelayLeftStepper = 157,
    kModRightStepper = 160,
    kModLeftStepper = 161,
    kSineWave = 162,
    kSquareWave = 163,
    kTriangleWave = 164,
    kRandomStepsWave = 165,
    kSawWave = 166,
    kLevelMeter = 167,
};
}  // namespace art

// Pixel formats of the bitmap resources.
enum class BitmapFormat : uint8_t {
    Palette8,  // 8 bits per pixel with a palette of up to 256 colours
    Rgb24,     // 24 bits per pixel, no palette
    Palette4,  // 4 bits per pixel with a palette of up to 16 colours
};

// What a bitmap shows, which also fixes what its frames are.
enum class BitmapKind : uint8_t {
    FrontPanel,    // one frame, the window's background
    RearPanel,     // one frame, shown over the whole window
    Knob,          // 101 frames, value 0 (left end of the travel) first
    LampButton,    // dark, lit
    SlideSwitch,   // one frame per position, left position first
    SectionLabel,  // dim, lit
    LedPoint,      // off, on
    LedDigit,      // blank, 0 to 9 (and with 13 frames then minus, plus)
    LedColon,      // off, on
    Stepper,       // at rest, pressed
    WaveSymbol,    // off (white), on (green)
    LevelMeter,    // 21 frames: all dark, then lit from the bottom up to all lit
};

// The detail that tells bitmaps of one kind apart.
enum class Motif : uint8_t {
    None,
    RedLamp,       // inversion and link buttons
    AmberLamp,     // bypass
    ArrowLeft,     // left stepper of a pair (time down, numerator, wave forward)
    ArrowRight,    // right stepper of a pair (time up, denominator, wave back)
    Sine,
    Square,
    Triangle,
    RandomSteps,
    Saw,
};

constexpr int32_t bitsPerPixel(BitmapFormat format) {
    return format == BitmapFormat::Rgb24 ? 24 : format == BitmapFormat::Palette8 ? 8 : 4;
}

struct PanelBitmap {
    int32_t id;          // art:: name, the resource id
    int32_t width;
    int32_t height;      // of the whole strip
    int32_t frames;      // stacked top to bottom, each height / frames high
    BitmapFormat format;
    BitmapKind kind;
    Motif motif;
    const char* caption; // section name of a label, nullptr otherwise

    int32_t frameHeight() const { return height / frames; }
};

constexpr int32_t kPanelBitmapCount = 51;
extern const std::array<PanelBitmap, kPanelBitmapCount> kPanelBitmaps;

// The bitmap with that resource id, nullptr if there is none.
const PanelBitmap* findPanelBitmap(int32_t id);

enum class ControlKind : uint8_t {
    DragKnob,          // film-strip knob with the panel's drag rule
    OnOffButton,       // two frames, a click toggles 0/1
    HorizontalSwitch,  // the click's x position selects the frame
    MovieBitmap,       // display only
    StepButton,        // kick button that steps a value
    DragField,         // invisible area dragged up and down
    SplashScreen,      // a click shows a bitmap over the whole window
};

// The value a control takes when the panel opens.
enum class StartValue : uint8_t {
    Parameter,            // the effect's value of the tag's parameter
    ParameterSquareRoot,  // the square root of that value
    LinkActive,           // 1 while the delay controls are linked, else 0
    BypassInverse,        // 1 - the bypass button's value
    Zero,
    WaveSelection,        // 1 for the selected LFO wave, else 0
    Unset,                // left as the control starts
};

struct ControlRect {
    int32_t left, top, right, bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

constexpr int32_t kFirstPanelOnlyTag = 51;
constexpr int32_t kLastPanelOnlyTag = 77;

struct PanelControl {
    int32_t tag;          // 0..49: the parameter it edits; 51..77: a role of the panel's own
    ControlKind kind;
    int32_t bitmapId;     // art::kNone for the drag fields
    ControlRect rect;     // one frame of the bitmap
    int32_t frames;       // 0 where there is no film strip
    StartValue start;
    const char* caption;  // lettering on the panel next to the control (UTF-8), nullptr for none;
                          // a switch's names its positions left to right, split by '|'
};

// The panel's own tags, of controls that no parameter backs.
enum PanelTag : int32_t {
    kTagMainLabel = 51,
    kTagLeftDelayLabel = 52,
    kTagRightDelayLabel = 53,
    kTagDigit1 = 54, kTagDigit2, kTagDigit3, kTagDigit4,
    kTagPoint1 = 58, kTagPoint2, kTagPoint3,
    kTagColon1 = 61, kTagColon2, kTagColon3,
    kTagLeftDelayLeftStep = 64, kTagLeftDelayRightStep,
    kTagRightDelayLeftStep = 66, kTagRightDelayRightStep,
    kTagModulationLeftStep = 68, kTagModulationRightStep,
    kTagWaveSine = 70, kTagWaveSquare, kTagWaveTriangle, kTagWaveSaw, kTagWaveRandomSteps,
    kTagLeftMeter = 75, kTagRightMeter = 76,
    kTagRearPanel = 77,
};

// In the order the editor creates them; a later control lies on top.
constexpr int32_t kPanelControlCount = 69;
extern const std::array<PanelControl, kPanelControlCount> kPanelControls;

// Row of kPanelControls with that tag, -1 if there is none.
int32_t findPanelControl(int32_t tag);
// The control of a tag; the tag must be in the table.
const PanelControl& panelControl(int32_t tag);

// What Control + click restores on a knob or a switch: the parameter's
// default; 0.5 (the kit's own) for a control that edits no parameter.
float defaultValueOf(const PanelControl& control);

// Display rectangle of the rear panel view: the whole window.
constexpr ControlRect kRearPanelDisplay{0, 0, kPanelWidth, kPanelHeight};

}  // namespace corvane
