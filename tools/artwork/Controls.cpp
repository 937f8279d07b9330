// Knobs, lamp buttons, slide switches, steppers and wave symbols. Light
// falls from the upper left on all of them.
#include "tools/artwork/Artwork.h"

#include <algorithm>
#include <cmath>

namespace corvane::artwork {

namespace {

constexpr double kLightAngle = 3 * M_PI / 4;  // upper left, anticlockwise from +x with y up

// 0 where a surface faces away from the light, 1 where it faces it.
float towardLight(double angle) { return float(0.5 + 0.5 * std::cos(angle - kLightAngle)); }

double angleOf(double dx, double dy) { return std::atan2(-dy, dx); }

// A soft shadow toward the lower right.
void castShadow(Image& image, const Mask& shape, int32_t dx, int32_t dy, float opacity) {
    image.paint(shape.shifted(dx, dy).blurred(1), rgb(0x000000), opacity);
}

}  // namespace

Image drawKnob(const PanelBitmap& bitmap, bool bipolar) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const double cx = w / 2.0, cy = h / 2.0;
    const double rim = std::min(w, h) / 2.0;
    const double skirtRadius = rim - 5.4, capRadius = rim - 7.6;

    // Everything but the pointer is the same in every frame.
    Image base(w, h, look::kInset);
    const int32_t ticks = 11;
    for (int32_t i = 0; i < ticks; ++i) {
        const double a = (225.0 - 27.0 * i) * M_PI / 180.0;
        const bool major = i == 0 || i == ticks - 1 || (bipolar && i == ticks / 2);
        const double inner = major ? rim - 4.4 : rim - 3.4, outer = rim - 0.8;
        base.paint(lineMask(w, h, cx + inner * std::cos(a), cy - inner * std::sin(a), cx + outer * std::cos(a),
                            cy - outer * std::sin(a), major ? 1.2 : 0.9, false),
                   look::kInk, major ? 0.95f : 0.6f);
    }
    const Mask skirt = circleMask(w, h, cx, cy, skirtRadius);
    castShadow(base, skirt, 1, 2, 0.75f);
    base.paint(skirt, [&](int32_t x, int32_t y) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        return mix(rgb(0x0c0c0d), rgb(0x3a3b3e), towardLight(angleOf(dx, dy)) * 0.9f);
    });
    const Mask cap = circleMask(w, h, cx, cy, capRadius);
    base.paint(cap, [&](int32_t x, int32_t y) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // A soft highlight high on the left of a slightly domed top.
        const double hx = dx + capRadius * 0.35, hy = dy + capRadius * 0.45;
        const double spot = std::max(0.0, 1.0 - std::sqrt(hx * hx + hy * hy) / (capRadius * 1.1));
        return add(mix(rgb(0x17171a), rgb(0x232427), float(std::sqrt(dx * dx + dy * dy) / capRadius)),
                   scale(rgb(0x4a4b50), float(spot * spot)));
    });
    // The cap's edge catches the light on the upper left.
    base.paint(ringMask(w, h, cx, cy, capRadius - 0.9, capRadius), [&](int32_t x, int32_t y) {
        return mix(rgb(0x08080a), rgb(0x7a7b80), towardLight(angleOf(x + 0.5 - cx, y + 0.5 - cy)));
    });

    std::vector<Image> frames;
    for (int32_t frame = 0; frame < bitmap.frames; ++frame) {
        const double value = frame / double(bitmap.frames - 1);
        const double a = (225.0 - 270.0 * value) * M_PI / 180.0;
        const double c = std::cos(a), s = -std::sin(a);
        Image image = base;
        const Mask pointer = lineMask(w, h, cx + 2.2 * c, cy + 2.2 * s, cx + (capRadius - 1.6) * c,
                                      cy + (capRadius - 1.6) * s, 1.9);
        image.paint(pointer.shifted(1, 1).blurred(1), rgb(0x000000), 0.5f);
        image.paint(pointer, rgb(0xf6f4ee));
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

Image drawLampButton(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const double cx = w / 2.0, cy = h / 2.0;
    const double bezel = std::min(w, h) / 2.0 - 1.4, lens = bezel - 2.4;
    const Rgb lit = bitmap.motif == Motif::AmberLamp ? look::kLampAmber : look::kLampRed;
    const Rgb dark = bitmap.motif == Motif::AmberLamp ? rgb(0x3c2a10) : rgb(0x3e1210);

    std::vector<Image> frames;
    for (bool on : {false, true}) {
        Image image(w, h, look::kInset);
        const Mask outer = circleMask(w, h, cx, cy, bezel);
        castShadow(image, outer, 1, 1, 0.7f);
        if (on) {  // light spilling onto the panel around the bezel
            image.glow(circleMask(w, h, cx, cy, bezel + 0.5).blurred(2), lit, 0.35f);
        }
        image.paint(outer, [&](int32_t x, int32_t y) {
            return mix(rgb(0x3b3c40), rgb(0xb9bbbe), towardLight(angleOf(x + 0.5 - cx, y + 0.5 - cy)));
        });
        image.paint(ringMask(w, h, cx, cy, lens, lens + 1.0), [&](int32_t x, int32_t y) {
            return mix(rgb(0x9a9ca0), rgb(0x1c1c1f), towardLight(angleOf(x + 0.5 - cx, y + 0.5 - cy)));
        });
        const Mask glass = circleMask(w, h, cx, cy, lens);
        image.paint(glass, [&](int32_t x, int32_t y) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const float d = float(std::sqrt(dx * dx + dy * dy) / lens);
            return on ? mix(mix(lit, rgb(0xffffff), 0.55f), lit, std::min(1.0f, d * 1.3f))
                      : mix(scale(dark, 1.5f), scale(dark, 0.6f), d);
        });
        if (on) image.glow(glass.blurred(1), lit, 0.4f);
        image.paint(circleMask(w, h, cx - lens * 0.38, cy - lens * 0.42, lens * 0.24), rgb(0xffffff),
                    on ? 0.75f : 0.5f);
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

namespace {

// Width of a slide switch's toggle: most of a position's share of the slot.
double toggleWidth(int32_t width, int32_t positions) {
    return std::max(8, (width - 4) / positions + (positions == 2 ? 0 : 1));
}

}  // namespace

double switchPositionCentre(int32_t width, int32_t positions, int32_t position) {
    const double toggle = toggleWidth(width, positions);
    const double travel = width - 2.0 - toggle;
    return 1.0 + toggle / 2 + travel * position / (positions - 1);
}

Image drawSlideSwitch(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight(), n = bitmap.frames;
    const double toggle = toggleWidth(w, n);
    std::vector<Image> frames;
    for (int32_t position = 0; position < n; ++position) {
        Image image(w, h, look::kInset);
        const Mask slot = roundedRectMask(w, h, 0.5, 0.5, w - 1.0, h - 1.0, 2.5);
        image.paint(slot, rgb(0x0e0f10));
        // The slot's lower lip catches the light, its upper wall is in shadow.
        image.paint(slot.minus(slot.shifted(0, -1)), rgb(0x55585d), 0.8f);
        const double left = switchPositionCentre(w, n, position) - toggle / 2;
        const Mask body = roundedRectMask(w, h, left, 2.0, toggle, h - 4.0, 1.5);
        castShadow(image, body, 1, 1, 0.8f);
        image.paint(body, [&](int32_t, int32_t y) {
            const float t = float((y + 0.5 - 2.0) / (h - 4.0));
            return mix(rgb(0xdcdcd8), rgb(0x6e6f6d), t);
        });
        // Grip lines on whole pixels, so that every position shows them alike.
        const double mid = std::floor(left + toggle / 2) + 0.5;
        for (double dx : {-2.0, 0.0, 2.0}) {
            image.paint(lineMask(w, h, mid + dx, 3.5, mid + dx, h - 3.5, 1.0, false), rgb(0x45464a), 0.8f);
        }
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

Image drawStepper(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const double radius = std::min(w, h) / 2.0 - 2.0;
    std::vector<Image> frames;
    for (bool pressed : {false, true}) {
        const double cx = w / 2.0, cy = h / 2.0 - 0.5 + (pressed ? 1 : 0);
        const float level = pressed ? 0.75f : 1.0f;
        Image image(w, h, look::kInset);
        const Mask body = circleMask(w, h, cx, cy, radius);
        castShadow(image, body, 1, pressed ? 1 : 2, pressed ? 0.5f : 0.75f);
        // Fine ribs around the edge, lit from the upper left.
        image.paint(body, [&](int32_t x, int32_t y) {
            const double a = angleOf(x + 0.5 - cx, y + 0.5 - cy);
            const float rib = float(0.5 + 0.5 * std::cos(18 * a));
            return scale(mix(rgb(0x101012), rgb(0x4a4b4f), towardLight(a) * (0.6f + 0.4f * rib)), level);
        });
        const double top = radius - 2.2;
        image.paint(circleMask(w, h, cx, cy, top), [&](int32_t x, int32_t y) {
            const double dx = x + 0.5 - cx + top * 0.4, dy = y + 0.5 - cy + top * 0.4;
            const float spot = float(std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (top * 1.6)));
            return scale(add(rgb(0x1c1d20), scale(rgb(0x3a3b40), spot * spot)), level);
        });
        const double dir = bitmap.motif == Motif::ArrowLeft ? -1.0 : 1.0;
        image.paint(polygonMask(w, h, {{cx + dir * 3.0, cy}, {cx - dir * 2.0, cy - 3.0}, {cx - dir * 2.0, cy + 3.0}}),
                    scale(look::kInk, pressed ? 0.8f : 1.0f));
        frames.push_back(std::move(image));
    }
    return stackFrames(frames);
}

Image drawWaveSymbol(const PanelBitmap& bitmap) {
    const int32_t w = bitmap.width, h = bitmap.frameHeight();
    const double x0 = 1.5, x1 = w - 1.5, top = 2.0, bottom = h - 2.0;
    std::vector<std::pair<double, double>> path;  // x from 0 to 1, y from -1 (low) to 1 (high)
    switch (bitmap.motif) {
        case Motif::Sine:
            for (int32_t i = 0; i <= 32; ++i) path.push_back({i / 32.0, std::sin(2 * M_PI * i / 32.0)});
            break;
        case Motif::Square:
            path = {{0, -1}, {0, 1}, {0.5, 1}, {0.5, -1}, {1, -1}, {1, 1}};
            break;
        case Motif::Triangle:
            path = {{0, -1}, {0.25, 1}, {0.5, -1}, {0.75, 1}, {1, -1}};
            break;
        case Motif::Saw:
            path = {{0, -1}, {0.5, 1}, {0.5, -1}, {1, 1}, {1, -1}};
            break;
        default: {  // random steps: held levels of a sample-and-hold
            const double levels[] = {0.2, 1.0, -0.6, 0.5, -1.0};
            for (int32_t i = 0; i < 5; ++i) {
                path.push_back({i / 5.0, levels[i]});
                path.push_back({(i + 1) / 5.0, levels[i]});
            }
        }
    }
    MaskPainter painter(w, h);
    cairo_t* cr = painter.cr();
    cairo_set_line_width(cr, 1.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < path.size(); ++i) {
        const double x = x0 + (x1 - x0) * path[i].first;
        const double y = (top + bottom) / 2 - (bottom - top) / 2 * path[i].second;
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_stroke(cr);
    const Mask line = painter.take();
    Image off(w, h, look::kInset), on(w, h, look::kInset);
    off.paint(line, look::kInk, 0.9f);
    on.glow(line.blurred(1), look::kLampGreen, 0.5f);
    on.paint(line, mix(look::kLampGreen, rgb(0xffffff), 0.25f));
    return stackFrames({off, on});
}

}  // namespace corvane::artwork
