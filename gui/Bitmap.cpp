#include "gui/Bitmap.h"

namespace corvane::gui {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;
constexpr int32_t kLargestSide = 1 << 15;

uint32_t readU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t readU32(const uint8_t* p) { return readU16(p) | (readU16(p + 2) << 16); }

}  // namespace

std::shared_ptr<const Bitmap> Bitmap::decode(const uint8_t* data, size_t size) {
    if (!data || size < kInfoHeaderSize) return nullptr;
    const uint32_t headerSize = readU32(data);
    const auto width = static_cast<int32_t>(readU32(data + 4));
    const auto rawHeight = static_cast<int32_t>(readU32(data + 8));
    const uint32_t planes = readU16(data + 12);
    const uint32_t bits = readU16(data + 14);
    const uint32_t compression = readU32(data + 16);
    const uint32_t colorsUsed = readU32(data + 32);
    if (headerSize < kInfoHeaderSize || headerSize > size || planes != 1 || compression != kUncompressed) return nullptr;
    if (bits != 4 && bits != 8 && bits != 24) return nullptr;
    if (rawHeight == INT32_MIN) return nullptr;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return nullptr;

    const uint32_t paletteMax = bits == 24 ? 0 : 1u << bits;
    const uint32_t paletteSize = bits == 24 ? 0 : (colorsUsed ? colorsUsed : paletteMax);
    if (paletteSize > paletteMax) return nullptr;
    const size_t paletteOffset = headerSize;
    const size_t pixelOffset = paletteOffset + size_t{4} * paletteSize;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<size_t>(height)) return nullptr;

    // Palette entries are blue, green, red, reserved; indices past the
    // palette show black.
    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < paletteSize; ++i) {
        const uint8_t* e = data + paletteOffset + 4 * i;
        palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
    Pixels pixels(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = data + pixelOffset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        uint32_t* target = pixels.row(y);
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
                case 24: {
                    const uint8_t* p = source + 3 * x;
                    target[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
                    break;
                }
                case 8: target[x] = palette[source[x]]; break;
                default: target[x] = palette[(source[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
            }
        }
    }
    return std::make_shared<const Bitmap>(std::move(pixels));
}

}  // namespace corvane::gui
