// corvane-artwork OUT_DIR [--preview FILE.png [--zoom N]] [--raw]
// Draws the editor's 51 bitmaps into OUT_DIR as bitmapID.bmp, and on
// request a picture of the assembled front panel. --raw also writes each
// bitmap's pixels as its palette shows them (bitmapID.rgb: red, green, blue
// bytes, top row first), to compare with what other readers decode.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/BmpFile.h"
#include "tools/artwork/Palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace corvane;
using namespace corvane::artwork;

int usage() {
    std::fprintf(stderr, "usage: corvane-artwork OUT_DIR [--preview FILE.png [--zoom 1..8]] [--raw]\n");
    return 2;
}

// The colours a bitmap shares with the panel behind or around it keep
// their exact values in its palette.
const std::vector<Colour8>& pinnedColours() {
    static const std::vector<Colour8> colours{colour8(look::kInset), colour8(look::kLedWindow),
                                              colour8(look::kLabelPlate), colour8(look::kMeterWell)};
    return colours;
}

std::vector<uint8_t> rgbBytes(const Image& image) {
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            bytes.insert(bytes.end(), {image.red8(x, y), image.green8(x, y), image.blue8(x, y)});
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, preview;
    int32_t zoom = 1;
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw") == 0) {
            raw = true;
        } else if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            preview = argv[++i];
        } else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
            zoom = std::atoi(argv[++i]);
            if (zoom < 1 || zoom > 8) return usage();
        } else if (argv[i][0] == '-' || !outDir.empty()) {
            return usage();
        } else {
            outDir = argv[i];
        }
    }
    if (outDir.empty()) return usage();

    std::map<int32_t, Image> shown;
    for (const PanelBitmap& bitmap : kPanelBitmaps) {
        const Image image = drawBitmap(bitmap);
        std::vector<uint8_t> bytes;
        if (bitmap.format == BitmapFormat::Rgb24) {
            bytes = bmpFromRgb(image);
            shown.emplace(bitmap.id, image);
        } else {
            const int32_t bits = bitsPerPixel(bitmap.format);
            const IndexedImage indexed = quantise(image, 1 << bits, pinnedColours());
            bytes = bmpFromIndexed(indexed, bits);
            shown.emplace(bitmap.id, expand(indexed));
        }
        const std::string path = outDir + "/bitmap" + std::to_string(bitmap.id);
        if (!writeFileAtomically(path + ".bmp", bytes) ||
            (raw && !writeFileAtomically(path + ".rgb", rgbBytes(shown.at(bitmap.id))))) {
            std::fprintf(stderr, "corvane-artwork: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!preview.empty() && !writePng(composePanel(shown), preview, zoom)) {
        std::fprintf(stderr, "corvane-artwork: cannot write %s\n", preview.c_str());
        return 1;
    }
    return 0;
}
