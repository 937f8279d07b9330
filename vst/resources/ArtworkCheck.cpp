// corvane-artwork-check: finds every bitmap of the editor's table through
// editorBitmap, as the plug-in does, and checks its size and depth. Run
// under Wine for the Windows builds, whose bitmaps are resources.
#include "DibCheck.h"
#include "EditorLayout.h"

#include <cstdio>

int main() {
    using namespace corvane;
    int32_t failures = 0;
    for (const EditorBitmap& bitmap : kEditorBitmaps) {
        const std::string problem =
            checkDib(editorBitmap(bitmap.id), bitmap.width, bitmap.height, bitsPerPixel(bitmap.format));
        if (!problem.empty()) {
            std::printf("bitmap %d: %s\n", bitmap.id, problem.c_str());
            ++failures;
        }
    }
    if (editorBitmap(152).data) {
        std::printf("bitmap 152 answers, but there is none\n");
        ++failures;
    }
    std::printf("%d of %d bitmaps found as drawn\n", int(kEditorBitmapCount - failures), int(kEditorBitmapCount));
    return failures == 0 ? 0 : 1;
}
