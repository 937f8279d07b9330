// Bitmaps decoded from device-independent bitmap bytes, the form a Windows
// bitmap resource holds: a 40-byte BITMAPINFOHEADER, the palette, the rows.
// Shared by the controls that show them; the last owner frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gui/Pixels.h"

namespace corvane::gui {

class Bitmap {
public:
    // Uncompressed 4-, 8- and 24-bit pictures, rows bottom-up or top-down;
    // null for anything else or for bytes that end before the picture does.
    static std::shared_ptr<const Bitmap> decode(const uint8_t* data, size_t size);

    explicit Bitmap(Pixels pixels) : pixels_(std::move(pixels)) {}
    int32_t width() const { return pixels_.width(); }
    int32_t height() const { return pixels_.height(); }
    const Pixels& pixels() const { return pixels_; }

private:
    Pixels pixels_;
};

using BitmapRef = std::shared_ptr<const Bitmap>;

}  // namespace corvane::gui
