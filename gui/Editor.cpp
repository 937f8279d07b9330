#include "gui/Editor.h"

#include <chrono>

namespace corvane::gui {

TickSource systemTicks() {
    return [] {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    };
}

}  // namespace corvane::gui
