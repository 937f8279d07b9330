// The panel's bitmaps decoded, shared read-only by every editor and page of
// the process while any of them shows them.
#pragma once

#include <cstdint>

#include "gui/Bitmap.h"

namespace corvane {

// Null for an unknown id. Any thread.
gui::BitmapRef sharedPanelBitmap(int32_t resourceId);

}  // namespace corvane
