#include "tools/artwork/BmpFile.h"

#include <cstdio>

namespace corvane::artwork {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Rows are padded to whole 32-bit words.
uint32_t rowBytes(int32_t width, int32_t bitsPerPixel) { return ((uint32_t(width) * bitsPerPixel + 31) / 32) * 4; }

std::vector<uint8_t> headers(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t colours) {
    const uint32_t pixelBytes = rowBytes(width, bitsPerPixel) * uint32_t(height);
    const uint32_t offset = uint32_t(kBmpFileHeaderSize) + 40 + 4 * colours;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + pixelBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);  // BITMAPINFOHEADER
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));  // positive: rows from the bottom
    put16(out, 1);
    put16(out, uint32_t(bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    return out;
}

}  // namespace

std::vector<uint8_t> bmpFromIndexed(const IndexedImage& image, int32_t bitsPerPixel) {
    const auto colours = uint32_t(image.palette.size());
    std::vector<uint8_t> out = headers(image.width, image.height, bitsPerPixel, colours);
    for (const Colour8& c : image.palette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    const uint32_t stride = rowBytes(image.width, bitsPerPixel);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t index = image.indices[size_t(y) * image.width + x];
            if (bitsPerPixel == 8) {
                row[x] = index;
            } else {
                row[x / 2] |= x % 2 ? index : uint8_t(index << 4);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> bmpFromRgb(const Image& image) {
    std::vector<uint8_t> out = headers(image.width(), image.height(), 24, 0);
    const uint32_t stride = rowBytes(image.width(), 24);
    for (int32_t y = image.height() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < image.width(); ++x) {
            row[3 * x] = image.blue8(x, y);
            row[3 * x + 1] = image.green8(x, y);
            row[3 * x + 2] = image.red8(x, y);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace corvane::artwork
