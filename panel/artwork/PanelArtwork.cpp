#include "panel/artwork/PanelArtwork.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "panel/artwork/EmbeddedBitmaps.h"
#endif

namespace corvane {

#ifdef _WIN32

// The resources are those of the module this code is linked into (the
// plug-in's DLL), not those of the host's program.
BitmapBytes panelBitmapBytes(int32_t resourceId) {
    if (resourceId <= 0 || resourceId > 0xffff) return {nullptr, 0};
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&panelBitmapBytes), &module)) {
        return {nullptr, 0};
    }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(2));  // RT_BITMAP
    if (!found) return {nullptr, 0};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {nullptr, 0};
    return {static_cast<const uint8_t*>(data), static_cast<size_t>(SizeofResource(module, found))};
}

#else

BitmapBytes panelBitmapBytes(int32_t resourceId) {
    for (size_t i = 0; i < kEmbeddedBitmapCount; ++i) {
        const EmbeddedBitmap& bitmap = kEmbeddedBitmaps[i];
        if (bitmap.id == resourceId) return {bitmap.begin, static_cast<size_t>(bitmap.end - bitmap.begin)};
    }
    return {nullptr, 0};
}

#endif

}  // namespace corvane
