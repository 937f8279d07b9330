// The panel's bitmaps as a plug-in carries them: resources by id in the
// Windows DLL, linked-in data elsewhere. The ids are the art:: names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// A device-independent bitmap: BITMAPINFOHEADER, palette, pixels, as a
// Windows RT_BITMAP resource holds it.
struct BitmapBytes {
    const uint8_t* data;
    size_t size;
};

// {nullptr, 0} for an unknown id. Any thread.
BitmapBytes panelBitmapBytes(int32_t resourceId);

}  // namespace corvane
