#include "EditorBitmaps.h"

#include "BitmapCache.h"
#include "EditorArtwork.h"

namespace corvane {

namespace {

gui::BitmapRef decode(int32_t resourceId) {
    const BitmapBytes bytes = editorBitmap(resourceId);
    return gui::Bitmap::decode(bytes.data, bytes.size);
}

}  // namespace

gui::BitmapRef sharedEditorBitmap(int32_t resourceId) {
    static gui::BitmapCache cache(&decode);
    return cache.get(resourceId);
}

}  // namespace corvane
