// Uncompressed Windows bitmaps: the file header, then the device-independent
// bitmap a resource holds (BITMAPINFOHEADER, palette, rows from the bottom).
#pragma once

#include "tools/artwork/Palette.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::artwork {

constexpr size_t kBmpFileHeaderSize = 14;

std::vector<uint8_t> bmpFromIndexed(const IndexedImage& image, int32_t bitsPerPixel);  // 4 or 8
std::vector<uint8_t> bmpFromRgb(const Image& image);                                     // 24 bits

// Written beside the target and renamed over it, so no half-written file is left.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace corvane::artwork
