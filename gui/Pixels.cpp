#include "gui/Pixels.h"

#include <algorithm>

namespace corvane::gui {

Pixels::Pixels(int32_t width, int32_t height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      data_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void Pixels::copyFrom(const Pixels& source, Point sourceOrigin, const Rect& target, const Rect& clip) {
    // The part of target the source covers, in target coordinates.
    const Rect covered{target.left - sourceOrigin.x, target.top - sourceOrigin.y,
                       target.left - sourceOrigin.x + source.width(), target.top - sourceOrigin.y + source.height()};
    const Rect area = target.intersected(clip).intersected(bounds()).intersected(covered);
    if (area.empty()) return;
    const int32_t dx = sourceOrigin.x - target.left;
    const int32_t dy = sourceOrigin.y - target.top;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint32_t* from = source.row(y + dy) + area.left + dx;
        std::copy(from, from + area.width(), row(y) + area.left);
    }
}

}  // namespace corvane::gui
