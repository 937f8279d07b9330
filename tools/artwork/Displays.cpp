// The lit parts: section labels, the LED readout's digits, points and
// colons, and the input meters.
#include "tools/artwork/Artwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::artwork {

namespace {

// Seven segments a to g (top, upper right, lower right, bottom, lower
// left, upper left, middle) and the sign digit's vertical bar.
struct Segment {
    double x0, y0, x1, y1;  // centre line
};

constexpr double kLeft = 3.2, kRight = 10.0, kTop = 1.6, kBottom = 14.4, kMiddle = 8.0;
constexpr double kThickness = 1.7, kGap = 0.45, kSlant = 0.12;

const Segment kSegments[8] = {
    {kLeft, kTop, kRight, kTop},          {kRight, kTop, kRight, kMiddle},     {kRight, kMiddle, kRight, kBottom},
    {kLeft, kBottom, kRight, kBottom},    {kLeft, kMiddle, kLeft, kBottom},    {kLeft, kTop, kLeft, kMiddle},
    {kLeft, kMiddle, kRight, kMiddle},
    {(kLeft + kRight) / 2, kMiddle - 3.0, (kLeft + kRight) / 2, kMiddle + 3.0},
};

// Pointed ends, so that segments meet at the corners with a thin gap.
Mask segmentMask(int32_t w, int32_t h, const Segment& s) {
    const bool horizontal = s.y0 == s.y1;
    const double t = kThickness / 2;
    std::vector<std::pair<double, double>> points;
    if (horizontal) {
        const double a = s.x0 + kGap, b = s.x1 - kGap, y = s.y0;
        points = {{a, y}, {a + t, y - t}, {b - t, y - t}, {b, y}, {b - t, y + t}, {a + t, y + t}};
    } else {
        const double a = s.y0 + kGap, b = s.y1 - kGap, x = s.x0;
        points = {{x, a}, {x + t, a + t}, {x + t, b - t}, {x, b}, {x - t, b - t}, {x - t, a + t}};
    }
    for (auto& [x, y] : points) x += kSlant * (kMiddle - y);
    return polygonMask(w, h, points);
}

// Segments lit for each frame: blank, 0 to 9, minus, plus.
const char* const kFrameSegments[13] = {"",      "abcdef", "bc",      "abdeg", "abcdg", "bcfg", "acdfg",
                                        "acdefg", "abc",    "abcdefg", "abcdfg", "g",     "gp"};

}  // namespace

Image drawSectionLabel(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const TextStyle style{Face::Bold, look::kCaptionSize, 0.6};
    const double capHeight = 0.73 * style.size;
    // Read from bottom to top, centred across the strip.
    const Mask text = textMask(w, h, bitmap.caption, style, w / 2.0 + capHeight / 2, h / 2.0, Align::Centre, 1);
    const bool main = std::strcmp(bitmap.caption, "MAIN") == 0;
    const Rgb light = main ? look::kLampGreen : look::kLabelLit;
    Image dim(w, h, look::kLabelPlate), lit(w, h, mix(look::kLabelPlate, light, 0.1f));
    dim.paint(text, look::kLabelDim);
    lit.glow(text.blurred(1), light, 0.55f);
    lit.paint(text, mix(light, rgb(0xffffff), 0.3f));
    return stackFrames({dim, lit});
}

Image drawLedDigit(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const bool signDigit = bitmap.frames == 13;
    std::vector<Image> frames;
    for (int32_t frame = 0; frame < bitmap.frames; ++frame) {
        Image image(w, h, look::kLedWindow);
        Mask litSegments(w, h);
        for (int32_t i = 0; i < (signDigit ? 8 : 7); ++i) {
            const Mask segment = segmentMask(w, h, kSegments[i]);
            const char name = i == 7 ? 'p' : char('a' + i);
            const bool lit = std::strchr(kFrameSegments[frame], name) != nullptr;
            if (name == 'p' && !lit) continue;  // the plus sign's bar shows only when lit
            if (lit) {
                for (int32_t y = 0; y < h; ++y) {
                    for (int32_t x = 0; x < w; ++x) {
                        litSegments.at(x, y) = std::max(litSegments.at(x, y), segment.at(x, y));
                    }
                }
            } else {
                image.paint(segment, look::kLedOff);
            }
        }
        image.glow(litSegments.blurred(1), look::kLedOn, 0.45f);
        image.paint(litSegments, look::kLedOn);
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

namespace {

// Round LED dots on the readout's black, off and on.
Image drawDots(const PanelBitmap& bitmap, const std::vector<double>& centresY) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    std::vector<Image> frames;
    for (bool on : {false, true}) {
        Image image(w, h, look::kLedWindow);
        for (double cy : centresY) {
            image.paint(circleMask(w, h, w / 2.0 - 0.3, cy, 0.95), on ? look::kLedOn : look::kLedOff);
        }
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

}  // namespace

Image drawLedPoint(const PanelBitmap& bitmap) { return drawDots(bitmap, {bitmap.frameHeight() / 2.0 - 0.4}); }

Image drawLedColon(const PanelBitmap& bitmap) {
    const double h = bitmap.frameHeight();
    return drawDots(bitmap, {h * 0.25, h * 0.75});
}

Image drawLevelMeter(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    constexpr int32_t kLamps = 5;
    // From the bottom: -24, -18, -12, -6 and 0 dB.
    const Rgb colours[kLamps] = {look::kLampGreen, look::kLampGreen, look::kLampGreen, look::kLampAmber,
                                 look::kLampRed};
    const double pitch = double(h) / kLamps, radius = w / 2.0 - 0.4;
    std::vector<Image> frames;
    for (int32_t frame = 0; frame < bitmap.frames; ++frame) {
        Image image(w, h, look::kMeterWell);
        for (int32_t lamp = 0; lamp < kLamps; ++lamp) {
            // Four frames light one lamp, so that the fall looks smooth.
            const float brightness = std::clamp((frame - 4.0f * lamp) / 4.0f, 0.0f, 1.0f);
            const double cx = w / 2.0, cy = h - pitch * (lamp + 0.5);
            const Rgb lit = colours[lamp];
            image.paint(circleMask(w, h, cx, cy, radius), rgb(0x050505));
            const Mask lens = circleMask(w, h, cx, cy, radius - 0.7);
            image.paint(lens, [&](int32_t x, int32_t y) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const float d = float(std::min(1.0, std::sqrt(dx * dx + dy * dy) / radius));
                const Rgb off = scale(lit, 0.16f + 0.08f * (1 - d));
                const Rgb on = mix(mix(lit, rgb(0xffffff), 0.45f), lit, std::min(1.0f, d * 1.4f));
                return mix(off, on, brightness);
            });
            image.glow(circleMask(w, h, cx, cy, radius).blurred(1), lit, 0.35f * brightness);
            image.paint(circleMask(w, h, cx - 0.9, cy - 1.0, 0.7), rgb(0xffffff), 0.25f + 0.3f * brightness);
        }
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

}  // namespace corvane::artwork
