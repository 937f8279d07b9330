// The editor's layout: every bitmap of the panel and every control on it.
// Plain data, read by the editor when it opens and by the artwork generator,
// which draws each bitmap to these sizes and places the panel's lettering
// and section frames around these rectangles.
#pragma once

#include <array>
#include <cstdint>

namespace corvane {

constexpr int32_t kEditorWidth = 875;
constexpr int32_t kEditorHeight = 155;

constexpr int32_t kFrontPanelBitmap = 133;
constexpr int32_t kRearPanelBitmap = 171;
constexpr int32_t kNoBitmap = 0;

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

struct EditorBitmap {
    int32_t id;          // resource id
    int32_t width;
    int32_t height;      // of the whole strip
    int32_t frames;      // stacked top to bottom, each height / frames high
    BitmapFormat format;
    BitmapKind kind;
    Motif motif;
    const char* caption; // section name of a label, nullptr otherwise

    int32_t frameHeight() const { return height / frames; }
};

constexpr int32_t kEditorBitmapCount = 51;
extern const std::array<EditorBitmap, kEditorBitmapCount> kEditorBitmaps;

// The bitmap with that resource id, nullptr if there is none.
const EditorBitmap* findEditorBitmap(int32_t id);

enum class ControlKind : uint8_t {
    DragKnob,          // film-strip knob with the editor's drag rule
    OnOffButton,       // two frames, a click toggles 0/1
    HorizontalSwitch,  // the click's x position selects the frame
    MovieBitmap,       // display only
    StepButton,        // kick button that steps a value
    DragField,         // invisible area dragged up and down
    SplashScreen,      // a click shows a bitmap over the whole window
};

// The value a control takes when the editor opens.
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

constexpr int32_t kFirstEditorOnlyTag = 51;
constexpr int32_t kLastEditorOnlyTag = 77;

struct EditorControl {
    int32_t tag;          // 0..49: the parameter it edits; 51..77: editor-only
    ControlKind kind;
    int32_t bitmapId;     // kNoBitmap for the drag fields
    ControlRect rect;     // one frame of the bitmap
    int32_t frames;       // 0 where there is no film strip
    bool hasDefault;      // false keeps the kit's default value (0.5)
    float defaultValue;   // what Control + click restores
    StartValue start;
    const char* caption;  // lettering on the panel next to the control (UTF-8), nullptr for none;
                          // a switch's names its positions left to right, split by '|'
};

// Editor-only tags.
enum EditorTag : int32_t {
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
constexpr int32_t kEditorControlCount = 69;
extern const std::array<EditorControl, kEditorControlCount> kEditorControls;

// Row of kEditorControls with that tag, -1 if there is none.
int32_t findEditorControl(int32_t tag);

// Display rectangle of the rear panel view: the whole window.
constexpr ControlRect kRearPanelDisplay{0, 0, kEditorWidth, kEditorHeight};

}  // namespace corvane
