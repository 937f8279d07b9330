// Pictures as floating-point RGB pixels, and coverage masks drawn with
// cairo. Shading is computed here per pixel; cairo only gives the
// anti-aliased outlines of shapes and letters.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::artwork {

struct Rgb {
    float r, g, b;
};

Rgb rgb(uint32_t hex);
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float k);
Rgb add(Rgb a, Rgb b);

// Coverage 0..1 per pixel.
class Mask {
public:
    Mask(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    float at(int32_t x, int32_t y) const { return values_[y * width_ + x]; }
    float& at(int32_t x, int32_t y) { return values_[y * width_ + x]; }
    // Blurred with three box passes of the given radius in pixels.
    Mask blurred(int32_t radius) const;
    // Blurred along y only, with the given number of box passes.
    Mask blurredVertically(int32_t radius, int32_t passes) const;
    Mask shifted(int32_t dx, int32_t dy) const;
    Mask minus(const Mask& other) const;

private:
    int32_t width_, height_;
    std::vector<float> values_;
};

enum class Face { Regular, Bold };
enum class Align { Left, Centre, Right };

// Draws shapes into a mask of a fixed size through a cairo context.
class MaskPainter {
public:
    MaskPainter(int32_t width, int32_t height);
    ~MaskPainter();
    MaskPainter(const MaskPainter&) = delete;
    MaskPainter& operator=(const MaskPainter&) = delete;
    cairo_t* cr() { return cr_; }
    Mask take();  // the coverage drawn so far; clears the painter

private:
    int32_t width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

Mask circleMask(int32_t width, int32_t height, double cx, double cy, double radius);
Mask ringMask(int32_t width, int32_t height, double cx, double cy, double inner, double outer);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
Mask roundedRectMask(int32_t width, int32_t height, double x, double y, double w, double h, double radius);
Mask polygonMask(int32_t width, int32_t height, const std::vector<std::pair<double, double>>& points);
Mask lineMask(int32_t width, int32_t height, double x0, double y0, double x1, double y1, double lineWidth,
              bool roundCaps = true);

struct TextStyle {
    Face face = Face::Regular;
    double size = 7.0;           // em size in pixels
    double letterSpacing = 0.0;  // added after every character
};

double textWidth(const std::string& text, const TextStyle& style);
// How far the letters' ink reaches above the baseline.
double textAscent(const std::string& text, const TextStyle& style);
// Text with its baseline at y; rotation in quarter turns anticlockwise
// about (x, y), so 1 reads from bottom to top.
Mask textMask(int32_t width, int32_t height, const std::string& text, const TextStyle& style, double x, double y,
              Align align, int32_t quarterTurns = 0);

class Image {
public:
    Image(int32_t width, int32_t height, Rgb fill = {0, 0, 0});
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Rgb at(int32_t x, int32_t y) const { return pixels_[y * width_ + x]; }
    Rgb& at(int32_t x, int32_t y) { return pixels_[y * width_ + x]; }
    void paint(const Mask& mask, Rgb colour, float opacity = 1.0f, int32_t atX = 0, int32_t atY = 0);
    void paint(const Mask& mask, const std::function<Rgb(int32_t x, int32_t y)>& shade, float opacity = 1.0f,
               int32_t atX = 0, int32_t atY = 0);
    // Adds light: colour times coverage, without covering what is there.
    void glow(const Mask& mask, Rgb colour, float strength, int32_t atX = 0, int32_t atY = 0);
    void paste(const Image& image, int32_t atX, int32_t atY);
    Image crop(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Pixel values in 0..255 with the rounding every writer uses.
    uint8_t red8(int32_t x, int32_t y) const;
    uint8_t green8(int32_t x, int32_t y) const;
    uint8_t blue8(int32_t x, int32_t y) const;

private:
    int32_t width_, height_;
    std::vector<Rgb> pixels_;
};

// Frames of equal size stacked top to bottom.
Image stackFrames(const std::vector<Image>& frames);

// A small generator with a fixed sequence, so the artwork is the same on
// every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float uniform();  // -1..1
private:
    uint32_t state_;
};

bool writePng(const Image& image, const std::string& path, int32_t zoom = 1);

}  // namespace corvane::artwork
