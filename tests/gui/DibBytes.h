// Device-independent bitmaps written byte by byte, as a resource holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace corvane::gui::test {

inline void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// bits 4 or 8: pixel(x, y) is a palette index (palette holds 0x00RRGGBB);
// bits 24: pixel(x, y) is the colour. Rows are stored bottom-up unless
// topDown. Row y = 0 is the top row of the picture.
inline std::vector<uint8_t> makeDib(int32_t width, int32_t height, int bits, const std::vector<uint32_t>& palette,
                                    const std::function<uint32_t(int32_t, int32_t)>& pixel, bool topDown = false) {
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t pixelsAt = 40 + 4 * palette.size();
    std::vector<uint8_t> b(pixelsAt + stride * height, 0);
    putU32(b, 0, 40);
    putU32(b, 4, static_cast<uint32_t>(width));
    putU32(b, 8, static_cast<uint32_t>(topDown ? -height : height));
    b[12] = 1;
    b[14] = static_cast<uint8_t>(bits);
    putU32(b, 32, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        b[40 + 4 * i] = static_cast<uint8_t>(palette[i]);
        b[41 + 4 * i] = static_cast<uint8_t>(palette[i] >> 8);
        b[42 + 4 * i] = static_cast<uint8_t>(palette[i] >> 16);
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.data() + pixelsAt + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixel(x, y);
            if (bits == 24) {
                row[3 * x] = static_cast<uint8_t>(p);
                row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
            } else if (bits == 8) {
                row[x] = static_cast<uint8_t>(p);
            } else {
                row[x / 2] |= static_cast<uint8_t>((p & 0x0F) << (x % 2 ? 0 : 4));
            }
        }
    }
    return b;
}

// A strip of frames, each frames x frameHeight pixels, every pixel of frame i
// coloured 0x000100 * i + 0x10, as an 8-bit palettised picture.
inline std::vector<uint8_t> makeStrip(int32_t width, int32_t frameHeight, int32_t frames) {
    std::vector<uint32_t> palette;
    for (int32_t i = 0; i < frames; ++i) palette.push_back(0x000100u * static_cast<uint32_t>(i) + 0x10u);
    return makeDib(width, frameHeight * frames, 8, palette,
                   [=](int32_t, int32_t y) { return static_cast<uint32_t>(y / frameHeight); });
}

inline uint32_t stripColour(int32_t frame) { return 0x000100u * static_cast<uint32_t>(frame) + 0x10u; }

}  // namespace corvane::gui::test
