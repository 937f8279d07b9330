// A window's picture as a binary PPM file, for comparing the panels that
// different builds and plug-in forms show.
#pragma once

#include <cstdint>
#include <vector>

namespace corvane::desk {

// pixels: 0x00RRGGBB, rows top to bottom. False, and no file left, when the
// size does not fit or the file cannot be written.
bool writePicture(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, const char* path);

}  // namespace corvane::desk
