// The panel's artwork: one drawing function per kind of element, the two
// panels, and the look they share.
#pragma once

#include "tools/artwork/Canvas.h"
#include "panel/PanelLayout.h"

#include <map>
#include <string>
#include <vector>

namespace corvane::artwork {

namespace look {
const Rgb kFace = rgb(0x2c2e31);         // anodised faceplate around the sections
const Rgb kInset = rgb(0x35383c);        // a section's panel, behind every control
const Rgb kEngraveDark = rgb(0x1a1b1e);
const Rgb kEngraveLight = rgb(0x484b50);
const Rgb kInk = rgb(0xe8e2d0);          // silk-screened lettering
const Rgb kLedOn = rgb(0xff2a1a);
const Rgb kLedOff = rgb(0x3a0c08);
const Rgb kLedWindow = rgb(0x0b0a0a);
const Rgb kLampRed = rgb(0xff3b2f);
const Rgb kLampAmber = rgb(0xffa726);
const Rgb kLampGreen = rgb(0x3fe86a);
const Rgb kLabelPlate = rgb(0x151618);
const Rgb kLabelDim = rgb(0x9c988d);
const Rgb kLabelLit = rgb(0xfff2cc);
const Rgb kMeterWell = rgb(0x141518);

constexpr double kCaptionSize = 7.0;
const TextStyle kCaption{Face::Bold, kCaptionSize, 0.5};  // lettering next to the controls
}  // namespace look

// The kinds of element.
Image drawKnob(const PanelBitmap& bitmap, bool bipolar);
Image drawLampButton(const PanelBitmap& bitmap);
Image drawSlideSwitch(const PanelBitmap& bitmap);
Image drawSectionLabel(const PanelBitmap& bitmap);
Image drawLedPoint(const PanelBitmap& bitmap);
Image drawLedDigit(const PanelBitmap& bitmap);
Image drawLedColon(const PanelBitmap& bitmap);
Image drawStepper(const PanelBitmap& bitmap);
Image drawWaveSymbol(const PanelBitmap& bitmap);
Image drawLevelMeter(const PanelBitmap& bitmap);
Image drawFrontPanel();
Image drawRearPanel();

// A line of lettering on the front panel.
struct Lettering {
    std::string text;
    TextStyle style;
    double left, baseline, width, ascent;
    double top() const { return baseline - ascent; }
};
// What is lettered next to a control: names under knobs, above buttons,
// fields and meters, and the position names above switches.
std::vector<Lettering> letteringOf(const PanelControl& control);

struct Box {
    double left, top, right, bottom;
};
// The engraved frames of the panel's sections.
std::vector<Box> sectionFrames();

// Any bitmap of the table, by its kind.
Image drawBitmap(const PanelBitmap& bitmap);

// Centre of a slide switch's toggle at a position, from the switch's left edge.
double switchPositionCentre(int32_t width, int32_t positions, int32_t position);

// The front panel with every control at the frame it shows when the editor
// opens on the default program; bitmaps as their palettes show them.
Image composePanel(const std::map<int32_t, Image>& bitmaps);

}  // namespace corvane::artwork
