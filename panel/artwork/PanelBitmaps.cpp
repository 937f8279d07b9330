#include "panel/artwork/PanelBitmaps.h"

#include "gui/BitmapCache.h"
#include "panel/artwork/PanelArtwork.h"

namespace corvane {

namespace {

gui::BitmapRef decode(int32_t resourceId) {
    const BitmapBytes bytes = panelBitmapBytes(resourceId);
    return gui::Bitmap::decode(bytes.data, bytes.size);
}

}  // namespace

gui::BitmapRef sharedPanelBitmap(int32_t resourceId) {
    static gui::BitmapCache cache(&decode);
    return cache.get(resourceId);
}

}  // namespace corvane
