#include "vst/editor/PluginEditor.h"

namespace corvane {

const vst::ERect& PluginEditor::getRect() {
    const gui::Rect& r = shown_.editor().rect();
    rect_ = {static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
             static_cast<int16_t>(r.right)};
    return rect_;
}

}  // namespace corvane
