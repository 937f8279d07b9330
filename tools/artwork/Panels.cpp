// The front panel behind the controls, the rear panel, and the panel as
// the editor first shows it.
#include "tools/artwork/Artwork.h"
#include "params/Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace corvane::artwork {

namespace {

const PanelControl& control(int32_t tag) { return kPanelControls[findPanelControl(tag)]; }

Mask strokeBox(int32_t w, int32_t h, const Box& b, double radius) {
    MaskPainter painter(w, h);
    cairo_t* cr = painter.cr();
    roundedRectPath(cr, b.left + 0.5, b.top + 0.5, b.right - b.left - 1, b.bottom - b.top - 1, radius);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    return painter.take();
}

// An engraved line: a dark groove with a lit lower edge.
void engrave(Image& image, const Mask& groove) {
    image.paint(groove.shifted(1, 1), look::kEngraveLight, 0.7f);
    image.paint(groove, look::kEngraveDark);
}

// Anodised aluminium: a fine vertical grain of a few levels, a lighter top
// edge and a darker bottom edge.
void brushedMetal(Image& image, uint32_t seed) {
    const int32_t w = image.width(), h = image.height();
    Noise noise(seed);
    Mask grain(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) grain.at(x, y) = noise.uniform();
    }
    grain = grain.blurredVertically(6, 2);  // along the brush strokes only
    float largest = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) largest = std::max(largest, std::fabs(grain.at(x, y)));
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            float level = grain.at(x, y) / largest * 3.0f / 255.0f;
            if (y < 2) level += (2 - y) * 0.035f;
            if (y >= h - 2) level -= (y - h + 3) * 0.03f;
            if (x < 1 || x >= w - 1) level -= 0.02f;
            image.at(x, y) = add(image.at(x, y), {level, level, level});
        }
    }
}

void screwHead(Image& image, double cx, double cy, double slotAngle) {
    const int32_t w = image.width(), h = image.height();
    const double r = 5.0;
    const Mask head = circleMask(w, h, cx, cy, r);
    image.paint(head.shifted(1, 1).blurred(1), rgb(0x000000), 0.6f);
    image.paint(head, [&](int32_t x, int32_t y) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double d = std::sqrt(dx * dx + dy * dy) / r;
        const float light = float(0.5 + 0.5 * std::cos(std::atan2(-dy, dx) - 3 * M_PI / 4));
        return mix(rgb(0x4c4e52), rgb(0xa9abae), float(light * (0.4 + 0.6 * d)) + float((1 - d) * 0.25));
    });
    const double c = std::cos(slotAngle) * (r - 1.2), s = std::sin(slotAngle) * (r - 1.2);
    for (double a : {0.0, M_PI / 2}) {
        const double ca = std::cos(a) * c - std::sin(a) * s, sa = std::sin(a) * c + std::cos(a) * s;
        const Mask slot = lineMask(w, h, cx - ca, cy - sa, cx + ca, cy + sa, 1.3, false);
        image.paint(slot.shifted(1, 1), rgb(0xc8cacd), 0.4f);
        image.paint(slot, rgb(0x17181a));
    }
}

void rackScrews(Image& image) {
    const double x0 = 17, x1 = image.width() - 17, y0 = 18, y1 = image.height() - 18;
    screwHead(image, x0, y0, 0.3);
    screwHead(image, x0, y1, 1.1);
    screwHead(image, x1, y0, 0.7);
    screwHead(image, x1, y1, 0.1);
}

void letter(Image& image, const std::string& text, const TextStyle& style, double x, double y, Align align,
            Rgb colour = look::kInk, int32_t quarterTurns = 0) {
    image.paint(textMask(image.width(), image.height(), text, style, x, y, align, quarterTurns), colour);
}

std::vector<std::string> splitNames(const char* caption) {
    std::vector<std::string> names;
    const std::string text = caption;
    for (size_t start = 0;;) {
        const size_t bar = text.find('|', start);
        names.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) return names;
        start = bar + 1;
    }
}

bool isNoteSign(const std::string& name) { return name == "\xe2\x99\xaa"; }

// The note sign is a small glyph; it is set larger, and a little lower, to
// read as well as the words and keep within its section.
TextStyle switchNameStyle(const std::string& name) {
    return isNoteSign(name) ? TextStyle{Face::Bold, 9.0, 0} : look::kCaption;
}

// Baseline above the switch.
double switchNameRise(const std::string& name) { return isNoteSign(name) ? 1 : 2; }

// Left edges of a switch's position names, from the switch's left edge:
// each over its position, moved apart where they would touch, and clear of
// other controls that reach up beside the switch.
std::vector<double> switchNameOffsets(const PanelControl& c) {
    const std::vector<std::string> names = splitNames(c.caption);
    const int32_t n = static_cast<int32_t>(names.size());
    std::vector<double> left(n), width(n);
    for (int32_t i = 0; i < n; ++i) {
        width[i] = textWidth(names[i], switchNameStyle(names[i]));
        left[i] = c.rect.left + switchPositionCentre(c.rect.width(), n, i) - width[i] / 2;
    }
    constexpr double kSpace = 3.0;
    const double middle = c.rect.left + c.rect.width() / 2.0;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i < n; ++i) {
            const double overlap = left[i - 1] + width[i - 1] + kSpace - left[i];
            if (overlap <= 0) continue;
            // The name in the middle stays; outer names move outward.
            const bool leftMoves = left[i - 1] + width[i - 1] / 2 < middle - 0.1;
            const bool rightMoves = left[i] + width[i] / 2 > middle + 0.1;
            const double share = leftMoves && rightMoves ? overlap / 2 : overlap;
            if (leftMoves) left[i - 1] -= share;
            if (rightMoves) left[i] += share;
        }
    }
    const double baseline = c.rect.top - 2, capTop = baseline - 6;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) left[i] = std::max(left[i], left[i - 1] + width[i - 1] + kSpace);
        for (const PanelControl& other : kPanelControls) {
            const ControlRect& r = other.rect;
            if (&other == &c || r.top >= baseline || r.bottom <= capTop) continue;
            if (r.left < left[i] + width[i] && r.right > left[i] && r.right < left[i] + width[i] / 2 + 4) {
                left[i] = r.right + 1;
            }
        }
    }
    for (double& x : left) x -= c.rect.left;
    return left;
}

Lettering lettering(const std::string& text, const TextStyle& style, double x, double baseline, Align align) {
    const double width = textWidth(text, style);
    const double left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    return {text, style, left, baseline, width, textAscent(text, style)};
}

}  // namespace

// Switches that share a bitmap and names are lettered alike, each name
// where the most crowded of them needs it.
std::vector<Lettering> letteringOf(const PanelControl& c) {
    if (!c.caption) return {};
    const double cx = c.rect.left + c.rect.width() / 2.0;
    switch (c.kind) {
        case ControlKind::DragKnob: return {lettering(c.caption, look::kCaption, cx, c.rect.bottom + 8, Align::Centre)};
        case ControlKind::OnOffButton: return {lettering(c.caption, look::kCaption, cx, c.rect.top - 1, Align::Centre)};
        case ControlKind::HorizontalSwitch: {
            const std::vector<std::string> names = splitNames(c.caption);
            std::vector<double> offsets = switchNameOffsets(c);
            for (const PanelControl& other : kPanelControls) {
                const bool sibling = other.bitmapId == c.bitmapId && std::strcmp(other.caption, c.caption) == 0;
                if (!sibling || &other == &c) continue;
                const std::vector<double> theirs = switchNameOffsets(other);
                for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = std::max(offsets[i], theirs[i]);
            }
            std::vector<Lettering> out;
            for (size_t i = 0; i < names.size(); ++i) {
                out.push_back(lettering(names[i], switchNameStyle(names[i]), c.rect.left + offsets[i],
                                        c.rect.top - switchNameRise(names[i]), Align::Left));
            }
            return out;
        }
        default: return {lettering(c.caption, look::kCaption, cx, c.rect.top - 2, Align::Centre)};
    }
}

namespace {

// Sections group controls by their tags; a section's frame encloses its
// controls with a small margin and spans its row of the panel.
enum class Row { Top, Bottom, Both };
struct Section {
    std::vector<int32_t> tags;
    Row row;
};

constexpr double kTopRowTop = 12, kTopRowBottom = 77, kBottomRowTop = 80, kBottomRowBottom = 147;
constexpr double kDelayDividerY = 78.5;

const Section kDelay{{kTagLeftDelayLabel, kTagRightDelayLabel, kTagLeftMeter, kTagRightMeter, kDlyLink, kDlyLMode,
                      kDlyRMode, kDlyLRange, kDlyRRange, kTagLeftDelayLeftStep, kTagLeftDelayRightStep,
                      kTagRightDelayLeftStep, kTagRightDelayRightStep, kDlyLTime, kDlyRTime, kDlyLFb, kDlyRFb,
                      kDlyLFbPan, kDlyRFbPan, kDlyLFbInv, kDlyRFbInv, kDlyLDlyInv, kDlyRDlyInv},
                     Row::Both};
const Section kReadout{{kTempo, kTagRearPanel}, Row::Top};
const Section kFilter{{kFltOn, kFltMode, kFltType, kFltCutoff, kFltRes, kFltMod}, Row::Top};
const Section kDrive{{kDrvOn, kDrvGain}, Row::Top};
const Section kMain{{kTagMainLabel, kMainIn, kMainMix, kMainOut, kMainBypass}, Row::Top};
const Section kModulation{{kModOn, kModLfoMode, kTagModulationLeftStep, kTagModulationRightStep, kTagWaveSine,
                           kTagWaveSquare, kTagWaveTriangle, kTagWaveSaw, kTagWaveRandomSteps, kModLfoRate,
                           kModLfoOffset, kModSource, kModEnvSpeed},
                          Row::Bottom};
const Section kVco{{kVcoOn, kVcoManual, kVcoMod}, Row::Bottom};
const Section kReverb{{kRvbOn, kRvbMode, kRvbType, kRvbDamp, kRvbAmt}, Row::Bottom};

// Around its controls and their lettering, with a small margin.
Box frameOf(const Section& section) {
    Box box{1e9, 0, -1e9, 0};
    for (int32_t tag : section.tags) {
        const PanelControl& c = control(tag);
        box.left = std::min(box.left, double(c.rect.left) - 3);
        box.right = std::max(box.right, double(c.rect.right) + 2);
        for (const Lettering& l : letteringOf(c)) {
            box.left = std::min(box.left, std::floor(l.left) - 3);
            box.right = std::max(box.right, std::ceil(l.left + l.width) + 2);
        }
    }
    box.top = section.row == Row::Bottom ? kBottomRowTop : kTopRowTop;
    box.bottom = section.row == Row::Top ? kTopRowBottom : kBottomRowBottom;
    return box;
}

}  // namespace

// Frames of sections stacked above one another share their outer edges.
std::vector<Box> sectionFrames() {
    Box delay = frameOf(kDelay), readout = frameOf(kReadout), filter = frameOf(kFilter), drive = frameOf(kDrive),
        main = frameOf(kMain), modulation = frameOf(kModulation), vco = frameOf(kVco), reverb = frameOf(kReverb);
    filter.right = modulation.right = std::max(filter.right, modulation.right);
    drive.left = vco.left = std::min(drive.left, vco.left);
    main.right = reverb.right = std::max(main.right, reverb.right);
    return {delay, readout, filter, drive, main, modulation, vco, reverb};
}

namespace {

// The delay-time drag fields: a thumbwheel seen edge on.
void thumbwheel(Image& image, const ControlRect& r) {
    const double left = r.left + 1.5, right = r.right - 1.5, top = r.top + 1.5, bottom = r.bottom - 1.5;
    const int32_t w = image.width(), h = image.height();
    const Mask well = roundedRectMask(w, h, left - 1, top - 1, right - left + 2, bottom - top + 2, 2);
    image.paint(well, rgb(0x0c0c0d));
    image.paint(well.minus(well.shifted(0, -1)), look::kEngraveLight, 0.8f);
    const Mask wheel = roundedRectMask(w, h, left, top, right - left, bottom - top, 1.5);
    image.paint(wheel, [&](int32_t, int32_t y) {
        const double t = (y + 0.5 - top) / (bottom - top);
        const double facing = std::cos((t - 0.42) * M_PI);
        const bool rib = y % 2 == 0;
        return scale(rgb(0x9c9ea2), float(std::max(0.0, facing) * (rib ? 0.55 : 1.0) * 0.9 + 0.08));
    });
}

void ledWindow(Image& image, const ControlRect& r) {
    const int32_t w = image.width(), h = image.height();
    const Mask bezel = roundedRectMask(w, h, r.left + 0.5, r.top + 0.5, r.width() - 1.0, r.height() - 1.0, 2.5);
    image.paint(bezel.shifted(1, 1), look::kEngraveLight, 0.8f);
    image.paint(bezel, rgb(0x121214));
    const Mask glass = roundedRectMask(w, h, r.left + 1.5, r.top + 1.5, r.width() - 3.0, r.height() - 3.0, 1.5);
    image.paint(glass, look::kLedWindow);
}

void logo(Image& image, const ControlRect& r) {
    const double cx = r.left + r.width() / 2.0;
    letter(image, "CORVANE", {Face::Bold, 10.0, 0.9}, cx, r.top + 12, Align::Centre);
    letter(image, "modern classic", {Face::Regular, 7.0, 0.2}, cx, r.top + 21, Align::Centre,
           mix(look::kInk, look::kInset, 0.3f));
}

}  // namespace

Image drawFrontPanel() {
    Image image(kPanelWidth, kPanelHeight, look::kFace);
    brushedMetal(image, 0x1f2e3d4bu);
    rackScrews(image);

    const int32_t w = image.width(), h = image.height();
    for (const Box& b : sectionFrames()) {
        image.paint(roundedRectMask(w, h, b.left, b.top, b.right - b.left, b.bottom - b.top, 3), look::kInset);
        engrave(image, strokeBox(w, h, b, 3));
    }
    const ControlRect& link = control(kDlyLink).rect;
    const Box delay = frameOf(kDelay);
    engrave(image, lineMask(w, h, link.right + 4, kDelayDividerY, delay.right - 3, kDelayDividerY, 1.0, false));

    ledWindow(image, control(kTempo).rect);
    logo(image, control(kTagRearPanel).rect);

    for (const PanelControl& c : kPanelControls) {
        if (c.kind == ControlKind::DragField && c.caption) thumbwheel(image, c.rect);
        for (const Lettering& l : letteringOf(c)) letter(image, l.text, l.style, l.left, l.baseline, Align::Left);
    }
    return image;
}

namespace {

void jack(Image& image, double cx, double cy) {
    const int32_t w = image.width(), h = image.height();
    MaskPainter painter(w, h);
    for (int32_t i = 0; i < 6; ++i) {  // hex nut
        const double a = M_PI / 6 + i * M_PI / 3;
        if (i == 0) {
            cairo_move_to(painter.cr(), cx + 10 * std::cos(a), cy - 10 * std::sin(a));
        } else {
            cairo_line_to(painter.cr(), cx + 10 * std::cos(a), cy - 10 * std::sin(a));
        }
    }
    cairo_close_path(painter.cr());
    cairo_fill(painter.cr());
    const Mask nut = painter.take();
    image.paint(nut.shifted(1, 2).blurred(1), rgb(0x000000), 0.6f);
    image.paint(nut, [&](int32_t x, int32_t y) {
        const double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
        return mix(rgb(0x6a6c70), rgb(0xd8dadc), float(0.5 + 0.5 * std::cos(a - 3 * M_PI / 4)));
    });
    image.paint(ringMask(w, h, cx, cy, 4.2, 6.8), [&](int32_t x, int32_t y) {
        const double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
        return mix(rgb(0xe6e7e8), rgb(0x55575a), float(0.5 + 0.5 * std::cos(a - 3 * M_PI / 4)));
    });
    image.paint(circleMask(w, h, cx, cy, 4.2), rgb(0x050505));
}

void powerSwitch(Image& image, double x, double y) {
    const int32_t w = image.width(), h = image.height();
    const Mask bezel = roundedRectMask(w, h, x, y, 30, 40, 3);
    image.paint(bezel.shifted(1, 2).blurred(1), rgb(0x000000), 0.6f);
    image.paint(bezel, rgb(0x141416));
    // The rocker, pressed in at the top: "off".
    image.paint(roundedRectMask(w, h, x + 4, y + 4, 22, 32, 2), [&](int32_t, int32_t py) {
        const double t = (py + 0.5 - (y + 4)) / 32.0;
        return t < 0.5 ? mix(rgb(0x1a1a1c), rgb(0x2a2b2e), float(t * 2))
                       : mix(rgb(0x505256), rgb(0x26272a), float(t * 2 - 1));
    });
    letter(image, "I", {Face::Bold, 8, 0}, x + 15, y + 16, Align::Centre, rgb(0x9a9890));
    letter(image, "O", {Face::Bold, 8, 0}, x + 15, y + 31, Align::Centre, look::kInk);
}

void mainsInlet(Image& image, double x, double y) {
    const int32_t w = image.width(), h = image.height();
    const Mask flange = roundedRectMask(w, h, x, y, 44, 34, 3);
    image.paint(flange.shifted(1, 2).blurred(1), rgb(0x000000), 0.6f);
    image.paint(flange, rgb(0x1b1b1d));
    MaskPainter painter(w, h);  // the socket, narrower at the bottom
    cairo_t* cr = painter.cr();
    cairo_move_to(cr, x + 8, y + 6);
    cairo_line_to(cr, x + 36, y + 6);
    cairo_line_to(cr, x + 36, y + 20);
    cairo_line_to(cr, x + 30, y + 28);
    cairo_line_to(cr, x + 14, y + 28);
    cairo_line_to(cr, x + 8, y + 20);
    cairo_close_path(cr);
    cairo_fill(cr);
    image.paint(painter.take(), rgb(0x060606));
    for (const auto& [px, py] : {std::pair{x + 14.0, y + 14.0}, {x + 28.0, y + 14.0}, {x + 21.0, y + 21.0}}) {
        image.paint(roundedRectMask(w, h, px, py, 3, 6, 0.5), rgb(0xbfc1c3));
    }
}

void namePlate(Image& image, double x, double y, double pw, double ph) {
    const int32_t w = image.width(), h = image.height();
    const Mask plate = roundedRectMask(w, h, x, y, pw, ph, 2);
    image.paint(plate.shifted(1, 1).blurred(1), rgb(0x000000), 0.5f);
    Noise noise(0x51a7e5u);
    std::vector<float> streaks(w);
    for (float& s : streaks) s = noise.uniform() * 0.015f;
    image.paint(plate, [&](int32_t px, int32_t py) {
        const float t = float((py - y) / ph);
        const float v = 0.70f - 0.08f * t + streaks[px];
        return Rgb{v, v * 0.985f, v * 0.95f};
    });
    for (double rx : {x + 6, x + pw - 6}) {
        for (double ry : {y + 6, y + ph - 6}) {
            image.paint(circleMask(w, h, rx, ry, 2.2), rgb(0x8a8b8c));
            image.paint(circleMask(w, h, rx - 0.6, ry - 0.6, 1.0), rgb(0xe6e6e4));
        }
    }
    const Rgb ink = rgb(0x1d1e20);
    const double cx = x + pw / 2;
    letter(image, "CORVANE", {Face::Bold, 18, 2.0}, cx, y + 24, Align::Centre, ink);
    letter(image, "modern classic", {Face::Regular, 9, 0.5}, cx, y + 36, Align::Centre, ink);
    letter(image, "STEREO DELAY  \xc2\xb7  MODEL CV-2", {Face::Regular, 7, 0.4}, cx, y + 50, Align::Centre, ink);
    letter(image, "SERIAL No. 000417", {Face::Bold, 7, 0.4}, cx, y + 60, Align::Centre, ink);
}

}  // namespace

Image drawRearPanel() {
    Image image(kPanelWidth, kPanelHeight, look::kFace);
    brushedMetal(image, 0x7a11c0deu);
    rackScrews(image);
    const TextStyle caption = look::kCaption;
    const TextStyle heading{Face::Bold, 8.0, 0.6};

    powerSwitch(image, 52, 52);
    letter(image, "POWER", heading, 67, 46, Align::Centre);
    mainsInlet(image, 104, 55);
    letter(image, "MAINS", heading, 126, 46, Align::Centre);
    letter(image, "100-240 V~  50/60 Hz  12 W", caption, 126, 102, Align::Centre);
    letter(image, "FUSE T500mAL 250V", caption, 126, 112, Align::Centre);

    // Ventilation slots.
    const int32_t w = image.width(), h = image.height();
    for (int32_t row = 0; row < 6; ++row) {
        for (int32_t col = 0; col < 3; ++col) {
            const Mask slot = roundedRectMask(w, h, 196 + col * 34, 40 + row * 12, 28, 5, 2.5);
            image.paint(slot.shifted(0, 1), look::kEngraveLight, 0.6f);
            image.paint(slot, rgb(0x070708));
        }
    }

    namePlate(image, 330, 38, 200, 70);
    letter(image, "CAUTION: RISK OF ECHO. DO NOT OPEN.", caption, 430, 124, Align::Centre);
    letter(image, "NO USER-SERVICEABLE REPEATS INSIDE.", caption, 430, 134, Align::Centre);

    const double jacks[4] = {600, 640, 720, 760};
    const char* sides[4] = {"L", "R", "L", "R"};
    for (int32_t i = 0; i < 4; ++i) {
        jack(image, jacks[i], 76);
        letter(image, sides[i], heading, jacks[i], 100, Align::Centre);
    }
    for (const auto& [name, left] : {std::pair{"INPUT", 600.0}, {"OUTPUT", 720.0}}) {
        letter(image, name, heading, left + 20, 52, Align::Centre);
        engrave(image, lineMask(w, h, left - 10, 58.5, left + 50, 58.5, 1.0, false));
    }
    letter(image, "LINE LEVEL  \xc2\xb7  UNBALANCED", caption, 680, 124, Align::Centre);
    return image;
}

Image drawBitmap(const PanelBitmap& bitmap) {
    switch (bitmap.kind) {
        case BitmapKind::FrontPanel: return drawFrontPanel();
        case BitmapKind::RearPanel: return drawRearPanel();
        case BitmapKind::Knob: {
            // Scales of controls that have a centre mark it with a longer tick.
            bool bipolar = false;
            for (const PanelControl& c : kPanelControls) {
                if (c.bitmapId != bitmap.id) continue;
                bipolar |= c.tag == kDlyLFbPan || c.tag == kDlyRFbPan || c.tag == kFltMod || c.tag == kVcoMod ||
                           c.tag == kModLfoOffset;
            }
            return drawKnob(bitmap, bipolar);
        }
        case BitmapKind::LampButton: return drawLampButton(bitmap);
        case BitmapKind::SlideSwitch: return drawSlideSwitch(bitmap);
        case BitmapKind::SectionLabel: return drawSectionLabel(bitmap);
        case BitmapKind::LedPoint: return drawLedPoint(bitmap);
        case BitmapKind::LedDigit: return drawLedDigit(bitmap);
        case BitmapKind::LedColon: return drawLedColon(bitmap);
        case BitmapKind::Stepper: return drawStepper(bitmap);
        case BitmapKind::WaveSymbol: return drawWaveSymbol(bitmap);
        case BitmapKind::LevelMeter: return drawLevelMeter(bitmap);
    }
    return Image(bitmap.width, bitmap.height);
}

namespace {

// The value a control shows right after the editor opens on the default
// program: the left delay selected and linked, its time on the readout.
float openingValue(const PanelControl& c) {
    switch (c.start) {
        case StartValue::Parameter: return kParameters[c.tag].defaultValue;
        case StartValue::ParameterSquareRoot: return std::sqrt(kParameters[c.tag].defaultValue);
        case StartValue::LinkActive: return 1.0f;
        case StartValue::BypassInverse: return 1.0f - kParameters[kMainBypass].defaultValue;
        case StartValue::WaveSelection: return c.tag == kTagWaveSine ? 1.0f : 0.0f;
        case StartValue::Zero: return c.tag == kTagLeftDelayLabel || c.tag == kTagRightDelayLabel ? 1.0f : 0.0f;
        case StartValue::Unset: break;
    }
    // The readout: 2000 ms, digits 2, 0, 0, 0.
    switch (c.tag) {
        case kTagDigit1: return 3.0f / 12.0f;
        case kTagDigit2:
        case kTagDigit3:
        case kTagDigit4: return 1.0f / 10.0f;
        default: return 0.0f;
    }
}

int32_t frameFor(const PanelControl& c, float value) {
    switch (c.kind) {
        case ControlKind::DragKnob: return static_cast<int32_t>(value * (c.frames - 1));
        case ControlKind::OnOffButton: return value >= 1.0f ? 1 : 0;
        default: return std::min(c.frames - 1, static_cast<int32_t>(value * (c.frames - 1) + 0.5f));
    }
}

}  // namespace

Image composePanel(const std::map<int32_t, Image>& bitmaps) {
    Image panel = bitmaps.at(art::kFrontPanel);
    for (const PanelControl& c : kPanelControls) {
        if (c.bitmapId == art::kNone || c.kind == ControlKind::SplashScreen) continue;
        const Image& strip = bitmaps.at(c.bitmapId);
        const int32_t frameHeight = strip.height() / c.frames;
        panel.paste(strip.crop(0, frameFor(c, openingValue(c)) * frameHeight, strip.width(), frameHeight), c.rect.left,
                    c.rect.top);
    }
    return panel;
}

}  // namespace corvane::artwork
