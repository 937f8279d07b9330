#include "tools/artwork/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane::artwork {

Rgb rgb(uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f};
}
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

Mask::Mask(int32_t width, int32_t height) : width_(width), height_(height), values_(size_t(width) * height, 0.0f) {}

namespace {

// One box pass over count values spaced stride apart; outside is 0.
void boxPass(float* values, int32_t count, int32_t stride, int32_t radius, std::vector<float>& line) {
    line.resize(count);
    for (int32_t i = 0; i < count; ++i) line[i] = values[i * stride];
    const float span = 2.0f * radius + 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        float sum = 0;
        for (int32_t k = std::max(0, i - radius); k <= std::min(count - 1, i + radius); ++k) sum += line[k];
        values[i * stride] = sum / span;
    }
}

}  // namespace

Mask Mask::blurred(int32_t radius) const {
    Mask out = *this;
    if (radius <= 0) return out;
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int32_t y = 0; y < height_; ++y) boxPass(&out.values_[y * width_], width_, 1, radius, line);
        for (int32_t x = 0; x < width_; ++x) boxPass(&out.values_[x], height_, width_, radius, line);
    }
    return out;
}

Mask Mask::blurredVertically(int32_t radius, int32_t passes) const {
    Mask out = *this;
    std::vector<float> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t x = 0; x < width_; ++x) boxPass(&out.values_[x], height_, width_, radius, line);
    }
    return out;
}

Mask Mask::shifted(int32_t dx, int32_t dy) const {
    Mask out(width_, height_);
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            const int32_t sx = x - dx, sy = y - dy;
            if (sx >= 0 && sx < width_ && sy >= 0 && sy < height_) out.at(x, y) = at(sx, sy);
        }
    }
    return out;
}

Mask Mask::minus(const Mask& other) const {
    Mask out = *this;
    for (size_t i = 0; i < values_.size(); ++i) out.values_[i] = std::max(0.0f, values_[i] - other.values_[i]);
    return out;
}

MaskPainter::MaskPainter(int32_t width, int32_t height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

MaskPainter::~MaskPainter() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Mask MaskPainter::take() {
    cairo_surface_flush(surface_);
    Mask mask(width_, height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) mask.at(x, y) = data[y * stride + x] / 255.0f;
    }
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return mask;
}

Mask circleMask(int32_t width, int32_t height, double cx, double cy, double radius) {
    MaskPainter painter(width, height);
    cairo_arc(painter.cr(), cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(painter.cr());
    return painter.take();
}

Mask ringMask(int32_t width, int32_t height, double cx, double cy, double inner, double outer) {
    return circleMask(width, height, cx, cy, outer).minus(circleMask(width, height, cx, cy, inner));
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

Mask roundedRectMask(int32_t width, int32_t height, double x, double y, double w, double h, double radius) {
    MaskPainter painter(width, height);
    roundedRectPath(painter.cr(), x, y, w, h, radius);
    cairo_fill(painter.cr());
    return painter.take();
}

Mask polygonMask(int32_t width, int32_t height, const std::vector<std::pair<double, double>>& points) {
    MaskPainter painter(width, height);
    cairo_move_to(painter.cr(), points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(painter.cr(), points[i].first, points[i].second);
    cairo_close_path(painter.cr());
    cairo_fill(painter.cr());
    return painter.take();
}

Mask lineMask(int32_t width, int32_t height, double x0, double y0, double x1, double y1, double lineWidth,
              bool roundCaps) {
    MaskPainter painter(width, height);
    cairo_t* cr = painter.cr();
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    return painter.take();
}

namespace {

// The two faces of the panel's lettering, loaded once from their files so
// that no font configuration of the machine takes part.
cairo_font_face_t* fontFace(Face face) {
    static FT_Library library = nullptr;
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    const int index = face == Face::Bold ? 1 : 0;
    if (!faces[index]) {
        if (!library && FT_Init_FreeType(&library) != 0) {
            std::fprintf(stderr, "corvane-artwork: FreeType does not start\n");
            std::exit(1);
        }
        const char* dir = std::getenv("CORVANE_FONT_DIR");
        const std::string path = std::string(dir ? dir : CORVANE_FONT_DIR) +
                                 (index ? "/DejaVuSansCondensed-Bold.ttf" : "/DejaVuSansCondensed.ttf");
        FT_Face ftFace = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) {
            std::fprintf(stderr, "corvane-artwork: cannot read the font %s (Debian: fonts-dejavu-extra)\n",
                         path.c_str());
            std::exit(1);
        }
        faces[index] = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    }
    return faces[index];
}

void applyStyle(cairo_t* cr, const TextStyle& style) {
    cairo_set_font_face(cr, fontFace(style.face));
    cairo_set_font_size(cr, style.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double measure(cairo_t* cr, const std::string& text, const TextStyle& style) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    int32_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xc0) != 0x80;
    return extents.x_advance + style.letterSpacing * std::max(0, characters - 1);
}

void addText(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, Align align,
             int32_t quarterTurns) {
    cairo_save(cr);
    applyStyle(cr, style);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -quarterTurns * M_PI / 2);
    const double width = measure(cr, text, style);
    double pen = align == Align::Left ? 0 : align == Align::Centre ? -width / 2 : -width;
    if (style.letterSpacing == 0) {
        cairo_move_to(cr, pen, 0);
        cairo_show_text(cr, text.c_str());
    } else {
        for (size_t i = 0; i < text.size();) {
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80) ++next;
            const std::string glyph = text.substr(i, next - i);
            cairo_move_to(cr, pen, 0);
            cairo_show_text(cr, glyph.c_str());
            cairo_text_extents_t extents;
            cairo_text_extents(cr, glyph.c_str(), &extents);
            pen += extents.x_advance + style.letterSpacing;
            i = next;
        }
    }
    cairo_restore(cr);
}

}  // namespace

double textWidth(const std::string& text, const TextStyle& style) {
    MaskPainter painter(1, 1);
    applyStyle(painter.cr(), style);
    return measure(painter.cr(), text, style);
}

double textAscent(const std::string& text, const TextStyle& style) {
    MaskPainter painter(1, 1);
    applyStyle(painter.cr(), style);
    cairo_text_extents_t extents;
    cairo_text_extents(painter.cr(), text.c_str(), &extents);
    return -extents.y_bearing;
}

Mask textMask(int32_t width, int32_t height, const std::string& text, const TextStyle& style, double x, double y,
              Align align, int32_t quarterTurns) {
    MaskPainter painter(width, height);
    addText(painter.cr(), text, style, x, y, align, quarterTurns);
    return painter.take();
}

Image::Image(int32_t width, int32_t height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * height, fill) {}

void Image::paint(const Mask& mask, Rgb colour, float opacity, int32_t atX, int32_t atY) {
    paint(mask, [colour](int32_t, int32_t) { return colour; }, opacity, atX, atY);
}

void Image::paint(const Mask& mask, const std::function<Rgb(int32_t, int32_t)>& shade, float opacity, int32_t atX,
                  int32_t atY) {
    for (int32_t y = 0; y < mask.height(); ++y) {
        for (int32_t x = 0; x < mask.width(); ++x) {
            const float a = mask.at(x, y) * opacity;
            const int32_t px = x + atX, py = y + atY;
            if (a <= 0 || px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            at(px, py) = mix(at(px, py), shade(px, py), std::min(a, 1.0f));
        }
    }
}

void Image::glow(const Mask& mask, Rgb colour, float strength, int32_t atX, int32_t atY) {
    for (int32_t y = 0; y < mask.height(); ++y) {
        for (int32_t x = 0; x < mask.width(); ++x) {
            const float a = mask.at(x, y) * strength;
            const int32_t px = x + atX, py = y + atY;
            if (a <= 0 || px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            Rgb& p = at(px, py);
            // Screen blend: light adds up but never passes white.
            p = {1 - (1 - p.r) * (1 - colour.r * a), 1 - (1 - p.g) * (1 - colour.g * a),
                 1 - (1 - p.b) * (1 - colour.b * a)};
        }
    }
}

void Image::paste(const Image& image, int32_t atX, int32_t atY) {
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            const int32_t px = x + atX, py = y + atY;
            if (px >= 0 && py >= 0 && px < width_ && py < height_) at(px, py) = image.at(x, y);
        }
    }
}

Image Image::crop(int32_t x0, int32_t y0, int32_t width, int32_t height) const {
    Image out(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) out.at(x, y) = at(x0 + x, y0 + y);
    }
    return out;
}

namespace {
uint8_t to8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

uint8_t Image::red8(int32_t x, int32_t y) const { return to8(at(x, y).r); }
uint8_t Image::green8(int32_t x, int32_t y) const { return to8(at(x, y).g); }
uint8_t Image::blue8(int32_t x, int32_t y) const { return to8(at(x, y).b); }

Image stackFrames(const std::vector<Image>& frames) {
    const int32_t frameHeight = frames.front().height();
    Image strip(frames.front().width(), frameHeight * static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) strip.paste(frames[i], 0, static_cast<int32_t>(i) * frameHeight);
    return strip;
}

float Noise::uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

bool writePng(const Image& image, const std::string& path, int32_t zoom) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width() * zoom, image.height() * zoom);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < image.height() * zoom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int32_t x = 0; x < image.width() * zoom; ++x) {
            const int32_t sx = x / zoom, sy = y / zoom;
            row[x] = uint32_t(image.red8(sx, sy)) << 16 | uint32_t(image.green8(sx, sy)) << 8 | image.blue8(sx, sy);
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace corvane::artwork
