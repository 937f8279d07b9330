// A platform-neutral picture: 32-bit pixels 0x00RRGGBB, rows top to bottom.
// Window layers show it as it stands; bitmaps decode into it.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/Geometry.h"

namespace corvane::gui {

class Pixels {
public:
    Pixels() = default;
    Pixels(int32_t width, int32_t height, uint32_t fill = 0);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    uint32_t at(int32_t x, int32_t y) const { return data_[static_cast<size_t>(y) * width_ + x]; }
    void set(int32_t x, int32_t y, uint32_t rgb) { data_[static_cast<size_t>(y) * width_ + x] = rgb; }
    const uint32_t* row(int32_t y) const { return data_.data() + static_cast<size_t>(y) * width_; }
    uint32_t* row(int32_t y) { return data_.data() + static_cast<size_t>(y) * width_; }

    // Copies source's pixels from sourceOrigin onwards into target, clipped
    // to clip, to both pictures and to what the source holds.
    void copyFrom(const Pixels& source, Point sourceOrigin, const Rect& target, const Rect& clip);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> data_;
};

}  // namespace corvane::gui
