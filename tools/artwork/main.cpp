// corvane-artwork OUT_DIR [--preview FILE.png [--zoom N]]
// Draws the editor's 51 bitmaps into OUT_DIR as bitmapID.bmp, and on
// request a picture of the assembled front panel.
#include "Artwork.h"
#include "BmpFile.h"
#include "Palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace corvane;
using namespace corvane::artwork;

int usage() {
    std::fprintf(stderr, "usage: corvane-artwork OUT_DIR [--preview FILE.png [--zoom 1..8]]\n");
    return 2;
}

// The colours a bitmap shares with the panel behind or around it keep
// their exact values in its palette.
const std::vector<Colour8>& pinnedColours() {
    static const std::vector<Colour8> colours{colour8(look::kInset), colour8(look::kLedWindow),
                                              colour8(look::kLabelPlate), colour8(look::kMeterWell)};
    return colours;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, preview;
    int32_t zoom = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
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
    for (const EditorBitmap& bitmap : kEditorBitmaps) {
        const Image image = drawBitmap(bitmap);
        std::vector<uint8_t> bytes;
        if (bitmap.format == BitmapFormat::Rgb24) {
            bytes = bmpFromRgb(image);
            shown.emplace(bitmap.id, image);
        } else {
            const int32_t bits = bitmap.format == BitmapFormat::Palette8 ? 8 : 4;
            const IndexedImage indexed = quantise(image, 1 << bits, pinnedColours());
            bytes = bmpFromIndexed(indexed, bits);
            shown.emplace(bitmap.id, expand(indexed));
        }
        const std::string path = outDir + "/bitmap" + std::to_string(bitmap.id) + ".bmp";
        if (!writeFileAtomically(path, bytes)) {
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
