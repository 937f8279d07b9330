// Palettes chosen from the picture itself (median cut over its colours),
// so that the few colours of a small bitmap and the ramps of a large one
// both come through.
#pragma once

#include "tools/artwork/Canvas.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::artwork {

using Colour8 = std::array<uint8_t, 3>;  // red, green, blue

struct IndexedImage {
    int32_t width = 0, height = 0;
    std::vector<Colour8> palette;
    std::vector<uint8_t> indices;  // row by row from the top
};

// At most maxColours entries. Pinned colours that occur in the picture keep
// their exact values (the flat panel colour a bitmap must share with the
// background behind it).
IndexedImage quantise(const Image& image, int32_t maxColours, const std::vector<Colour8>& pinned = {});

Colour8 colour8(const Image& image, int32_t x, int32_t y);
Colour8 colour8(Rgb colour);

// The picture as the palette shows it.
Image expand(const IndexedImage& indexed);

}  // namespace corvane::artwork
