#include "tools/artwork/Artwork.h"
#include "tools/artwork/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::artwork {
namespace {

float luminance(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

Image frameOf(const Image& strip, int32_t frames, int32_t frame) {
    const int32_t h = strip.height() / frames;
    return strip.crop(0, frame * h, strip.width(), h);
}

float meanLuminance(const Image& image) {
    float sum = 0;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) sum += luminance(image.at(x, y));
    }
    return sum / float(image.width() * image.height());
}

// Angle of the knob's pointer, in degrees anticlockwise from the right:
// the centre of the bright pixels on the cap (the scale lies outside it).
double pointerAngle(const Image& frame) {
    const double cx = frame.width() / 2.0, cy = frame.height() / 2.0;
    double sx = 0, sy = 0, weight = 0;
    for (int32_t y = 0; y < frame.height(); ++y) {
        for (int32_t x = 0; x < frame.width(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const float l = luminance(frame.at(x, y));
            if (std::sqrt(dx * dx + dy * dy) < 10.5 && l > 0.5f) {
                sx += dx * l;
                sy += dy * l;
                weight += l;
            }
        }
    }
    return std::atan2(-sy, sx) * 180.0 / M_PI;
}

// 270 degrees of travel from 225 degrees (lower left), evenly spread over
// the 101 frames, for every size of knob.
TEST(KnobStrips, ThePointerTurnsEvenlyFromTheLeftEnd) {
    for (int32_t id : {104, 108, 109, 114}) {
        const PanelBitmap& bitmap = *findPanelBitmap(id);
        const Image strip = drawBitmap(bitmap);
        ASSERT_EQ(strip.width(), bitmap.width);
        ASSERT_EQ(strip.height(), bitmap.height);
        for (int32_t frame = 0; frame < 101; ++frame) {
            double expected = 225.0 - 2.7 * frame;
            double measured = pointerAngle(frameOf(strip, 101, frame));
            if (measured - expected > 180) measured -= 360;
            if (expected - measured > 180) measured += 360;
            EXPECT_NEAR(measured, expected, 3.0) << "bitmap " << id << " frame " << frame;
        }
    }
}

// Each lamp brightens frame by frame, a lamp is never ahead of the one
// below it, frame 0 is dark and frame 20 fully lit.
TEST(LevelMeter, LampsLightFromTheBottomFrameByFrame) {
    const PanelBitmap& bitmap = *findPanelBitmap(167);
    const Image strip = drawBitmap(bitmap);
    const int32_t lampHeight = bitmap.frameHeight() / 5;
    auto lamp = [&](int32_t frame, int32_t fromBottom) {
        const Image f = frameOf(strip, 21, frame);
        return meanLuminance(f.crop(0, f.height() - (fromBottom + 1) * lampHeight, f.width(), lampHeight));
    };
    for (int32_t j = 0; j < 5; ++j) {
        const float dark = lamp(0, j), lit = lamp(20, j);
        EXPECT_GT(lit, dark + 0.15f) << "lamp " << j;
        float previous = dark;
        for (int32_t frame = 1; frame <= 20; ++frame) {
            const float now = lamp(frame, j);
            EXPECT_GE(now, previous - 1e-6f) << "lamp " << j << " frame " << frame;
            previous = now;
            if (j > 0) {
                const float below = (lamp(frame, j - 1) - lamp(0, j - 1)) / (lamp(20, j - 1) - lamp(0, j - 1));
                EXPECT_LE((now - dark) / (lit - dark), below + 1e-4f) << "lamp " << j << " frame " << frame;
            }
        }
    }
}

// The blank digit shows only unlit segments; every other frame lights some,
// and no two frames look alike.
TEST(LedDigits, BlankIsUnlitAndEveryOtherFrameDiffers) {
    for (int32_t id : {150, 151}) {
        const PanelBitmap& bitmap = *findPanelBitmap(id);
        const Image strip = drawBitmap(bitmap);
        auto litPixels = [&](int32_t frame) {
            const Image f = frameOf(strip, bitmap.frames, frame);
            int32_t count = 0;
            for (int32_t y = 0; y < f.height(); ++y) {
                for (int32_t x = 0; x < f.width(); ++x) count += f.at(x, y).r > 0.6f;
            }
            return count;
        };
        EXPECT_EQ(litPixels(0), 0) << id;
        for (int32_t frame = 1; frame < bitmap.frames; ++frame) {
            EXPECT_GT(litPixels(frame), 4) << id << " frame " << frame;
            for (int32_t other = 0; other < frame; ++other) {
                const Image a = frameOf(strip, bitmap.frames, frame), b = frameOf(strip, bitmap.frames, other);
                float difference = 0;
                for (int32_t y = 0; y < a.height(); ++y) {
                    for (int32_t x = 0; x < a.width(); ++x) difference += std::fabs(a.at(x, y).r - b.at(x, y).r);
                }
                EXPECT_GT(difference, 2.0f) << id << " frames " << other << " and " << frame;
            }
        }
    }
}

// The second frame of lamps, labels and LED dots is the lit one; a pressed
// stepper is darker than one at rest.
TEST(TwoFrameBitmaps, TheSecondFrameIsLitOrPressed) {
    for (const PanelBitmap& bitmap : kPanelBitmaps) {
        if (bitmap.frames != 2) continue;
        const Image strip = drawBitmap(bitmap);
        const float first = meanLuminance(frameOf(strip, 2, 0)), second = meanLuminance(frameOf(strip, 2, 1));
        switch (bitmap.kind) {
            case BitmapKind::Stepper: EXPECT_LT(second, first) << bitmap.id; break;
            case BitmapKind::SlideSwitch: EXPECT_NE(second, first) << bitmap.id; break;
            case BitmapKind::WaveSymbol: EXPECT_NE(second, first) << bitmap.id; break;
            default: EXPECT_GT(second, first) << bitmap.id; break;
        }
    }
}

// A slide switch's toggle sits over position i in frame i, left to right.
TEST(SlideSwitches, TheToggleMovesLeftToRight) {
    for (int32_t id : {134, 137, 138, 139, 140}) {
        const PanelBitmap& bitmap = *findPanelBitmap(id);
        const Image strip = drawBitmap(bitmap);
        for (int32_t position = 0; position < bitmap.frames; ++position) {
            const Image f = frameOf(strip, bitmap.frames, position);
            double sum = 0, weight = 0;
            for (int32_t y = 0; y < f.height(); ++y) {
                for (int32_t x = 0; x < f.width(); ++x) {
                    if (luminance(f.at(x, y)) > 0.35f) {
                        sum += x + 0.5;
                        weight += 1;
                    }
                }
            }
            ASSERT_GT(weight, 0) << id;
            const double expected = switchPositionCentre(bitmap.width, bitmap.frames, position);
            EXPECT_NEAR(sum / weight, expected, 1.5) << id << " position " << position;
        }
    }
}

// A smooth ramp of many colours keeps within a few levels of itself in 256
// colours, and the pinned colour stays exact.
TEST(Palettes, RampsDoNotBandAndPinnedColoursStayExact) {
    Image ramp(600, 8);
    for (int32_t y = 0; y < ramp.height(); ++y) {
        for (int32_t x = 0; x < ramp.width(); ++x) {
            ramp.at(x, y) = {x / 599.0f, 0.2f + 0.5f * x / 599.0f, 0.8f - 0.6f * x / 599.0f};
        }
    }
    const Rgb pinned = rgb(0x35383c);
    for (int32_t x = 0; x < 4; ++x) ramp.at(x, 7) = pinned;
    const IndexedImage indexed = quantise(ramp, 256, {colour8(pinned)});
    ASSERT_LE(indexed.palette.size(), 256u);
    const Image shown = expand(indexed);
    int32_t worst = 0;
    for (int32_t y = 0; y < ramp.height(); ++y) {
        for (int32_t x = 0; x < ramp.width(); ++x) {
            worst = std::max({worst, std::abs(shown.red8(x, y) - ramp.red8(x, y)),
                              std::abs(shown.green8(x, y) - ramp.green8(x, y)),
                              std::abs(shown.blue8(x, y) - ramp.blue8(x, y))});
        }
    }
    EXPECT_LE(worst, 3);
    EXPECT_EQ(colour8(shown, 0, 7), colour8(pinned));
    // Few colours come through exactly.
    const Image lamp = drawBitmap(*findPanelBitmap(149));
    const Image lampShown = expand(quantise(lamp, 16));
    for (int32_t y = 0; y < lamp.height(); ++y) {
        for (int32_t x = 0; x < lamp.width(); ++x) EXPECT_EQ(colour8(lampShown, x, y), colour8(lamp, x, y));
    }
}

bool overlap(double l0, double t0, double r0, double b0, double l1, double t1, double r1, double b1) {
    return l0 < r1 && l1 < r0 && t0 < b1 && t1 < b0;
}

// Every name on the panel stands clear of the controls and of the other
// names, inside the window and inside a section.
TEST(FrontPanelLayout, LetteringTouchesNoControlAndNoOtherLettering) {
    std::vector<Lettering> all;
    for (const PanelControl& c : kPanelControls) {
        for (const Lettering& l : letteringOf(c)) all.push_back(l);
    }
    ASSERT_GT(all.size(), 40u);
    const std::vector<Box> frames = sectionFrames();
    for (size_t i = 0; i < all.size(); ++i) {
        const Lettering& l = all[i];
        const double right = l.left + l.width;
        for (const PanelControl& c : kPanelControls) {
            if (c.kind == ControlKind::SplashScreen) continue;  // the logo is lettering of its own
            const ControlRect& r = c.rect;
            EXPECT_FALSE(overlap(l.left, l.top(), right, l.baseline, r.left, r.top, r.right, r.bottom))
                << "'" << l.text << "' over the control of tag " << c.tag;
        }
        for (size_t j = i + 1; j < all.size(); ++j) {
            const Lettering& m = all[j];
            EXPECT_FALSE(overlap(l.left - 1.5, l.top(), right + 1.5, l.baseline, m.left, m.top(), m.left + m.width,
                                 m.baseline))
                << "'" << l.text << "' and '" << m.text << "'";
        }
        bool inside = false;
        for (const Box& b : frames) {
            inside |=
                l.left >= b.left + 1 && right <= b.right - 1 && l.top() >= b.top + 1 && l.baseline <= b.bottom - 1;
        }
        EXPECT_TRUE(inside) << "'" << l.text << "' outside the sections";
    }
}

TEST(FrontPanelLayout, SectionsHoldTheirControlsAndDoNotTouch) {
    const std::vector<Box> frames = sectionFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        const Box& a = frames[i];
        EXPECT_GE(a.left, 30) << i;  // clear of the rack screws
        EXPECT_LE(a.right, kPanelWidth - 30) << i;
        EXPECT_GE(a.top, 2) << i;
        EXPECT_LE(a.bottom, kPanelHeight - 2) << i;
        for (size_t j = i + 1; j < frames.size(); ++j) {
            const Box& b = frames[j];
            EXPECT_FALSE(overlap(a.left - 2, a.top - 2, a.right + 2, a.bottom + 2, b.left, b.top, b.right, b.bottom))
                << "sections " << i << " and " << j;
        }
    }
    for (const PanelControl& c : kPanelControls) {
        const ControlRect& r = c.rect;
        int32_t holders = 0;
        for (const Box& b : frames) {
            holders += r.left > b.left && r.right < b.right && r.top > b.top && r.bottom < b.bottom;
        }
        EXPECT_EQ(holders, 1) << "tag " << c.tag;
    }
}

}  // namespace
}  // namespace corvane::artwork
