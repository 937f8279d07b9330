// Decoded bitmaps shared read-only by everything of one process that shows
// them: each is decoded by its first user and kept while anyone holds it,
// so a second editor costs no second copy of its artwork.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "gui/Bitmap.h"

namespace corvane::gui {

class BitmapCache {
public:
    // The bitmap of an id, decoded; null when there is none.
    using Decoder = BitmapRef (*)(int32_t id);

    explicit BitmapCache(Decoder decode) : decode_(decode) {}
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // Any thread. Threads that ask at the same time all get the same
    // bitmap, though each may have decoded one.
    BitmapRef get(int32_t id);

private:
    BitmapRef kept(int32_t id);

    Decoder decode_;
    // Held for a look-up or an insertion only, never while decoding; a flag
    // because mingw-w64's win32 thread model has no std::mutex.
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::map<int32_t, std::weak_ptr<const Bitmap>> bitmaps_;
};

}  // namespace corvane::gui
