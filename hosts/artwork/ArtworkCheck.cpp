// corvane-artwork-check: finds every bitmap of the panel's table through
// panelBitmapBytes, as the plug-ins do, and checks its size and depth. Run
// under Wine for the Windows builds, whose bitmaps are resources.
#include "panel/artwork/DibCheck.h"
#include "panel/PanelLayout.h"

#include <cstdio>

int main() {
    using namespace corvane;
    int32_t failures = 0;
    for (const PanelBitmap& bitmap : kPanelBitmaps) {
        const std::string problem =
            checkDib(panelBitmapBytes(bitmap.id), bitmap.width, bitmap.height, bitsPerPixel(bitmap.format));
        if (!problem.empty()) {
            std::printf("bitmap %d: %s\n", bitmap.id, problem.c_str());
            ++failures;
        }
    }
    if (panelBitmapBytes(152).data) {
        std::printf("bitmap 152 answers, but there is none\n");
        ++failures;
    }
    std::printf("%d of %d bitmaps found as drawn\n", int(kPanelBitmapCount - failures), int(kPanelBitmapCount));
    return failures == 0 ? 0 : 1;
}
