#include "gui/BitmapCache.h"

namespace corvane::gui {

namespace {

class Hold {
public:
    explicit Hold(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Hold() { flag_.clear(std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::atomic_flag& flag_;
};

}  // namespace

BitmapRef BitmapCache::kept(int32_t id) {
    Hold hold(busy_);
    const auto found = bitmaps_.find(id);
    return found == bitmaps_.end() ? nullptr : found->second.lock();
}

BitmapRef BitmapCache::get(int32_t id) {
    if (BitmapRef bitmap = kept(id)) return bitmap;
    BitmapRef decoded = decode_(id);
    if (!decoded) return nullptr;
    Hold hold(busy_);
    std::weak_ptr<const Bitmap>& slot = bitmaps_[id];
    // Another thread may have been quicker: its bitmap is the one shared.
    if (BitmapRef first = slot.lock()) return first;
    slot = decoded;
    return decoded;
}

}  // namespace corvane::gui
