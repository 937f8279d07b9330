// Whether bytes hold a whole uncompressed DIB of a given size and depth:
// header, a palette that fits the depth, and every padded row. For the
// tests and the Windows check of the linked-in bitmaps.
#pragma once

#include "panel/artwork/PanelArtwork.h"

#include <cstdint>
#include <string>

namespace corvane {

// Empty when the bitmap is as expected, else what is wrong.
inline std::string checkDib(const BitmapBytes& bytes, int32_t width, int32_t height, int32_t bits) {
    if (!bytes.data) return "missing";
    if (bytes.size < 40) return "shorter than its header";
    const uint8_t* h = bytes.data;
    auto read16 = [h](int32_t at) { return uint32_t(h[at] | h[at + 1] << 8); };
    auto read32 = [&](int32_t at) { return read16(at) | read16(at + 2) << 16; };
    if (read32(0) != 40) return "not a BITMAPINFOHEADER";
    if (int32_t(read32(4)) != width || int32_t(read32(8)) != height) {
        return std::to_string(int32_t(read32(4))) + " x " + std::to_string(int32_t(read32(8))) + ", not " +
               std::to_string(width) + " x " + std::to_string(height);
    }
    if (read16(12) != 1 || int32_t(read16(14)) != bits) return std::to_string(read16(14)) + " bits per pixel";
    if (read32(16) != 0) return "compressed";
    const uint32_t colours = read32(32);
    if (bits == 24 ? colours != 0 : (colours < 1 || colours > (1u << bits))) {
        return std::to_string(colours) + " palette entries";
    }
    const size_t row = ((size_t(width) * bits + 31) / 32) * 4;
    if (bytes.size != 40 + 4 * colours + row * size_t(height)) return std::to_string(bytes.size) + " bytes";
    return {};
}

}  // namespace corvane
