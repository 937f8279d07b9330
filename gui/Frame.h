// The window's content: a background, the views in the order they were
// added (later ones on top and first to get the mouse), at most one modal
// view over everything, and the pixels they draw into. Window layers and
// tests feed it mouse events and show the rectangles it redrew.
#pragma once

#include <memory>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Pixels.h"
#include "gui/View.h"

namespace corvane::gui {

class Editor;

class Frame {
public:
    Frame(const Rect& size, Editor* editor);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Editor* editor() const { return editor_; }
    const Rect& size() const { return size_; }
    void setBackground(BitmapRef background);

    // The frame owns its views.
    template <typename T>
    T* add(std::unique_ptr<T> view) {
        T* raw = view.get();
        adopt(std::move(view));
        return raw;
    }
    // The modal view gets every click while it shows; its owner keeps it.
    void setModalView(View* view);
    View* modalView() const { return modal_; }

    void mouseDown(Point where, int32_t buttons);
    void mouseMoved(Point where, int32_t buttons);
    void mouseUp(Point where, int32_t buttons);
    void wheel(Point where, float distance, int32_t buttons);

    // Redraws every dirty view; what changed is kept for takeDamage.
    void idle();
    // Redraws rect from the background up.
    void redraw(const Rect& rect);
    const Pixels& pixels() const { return pixels_; }
    // The rectangles redrawn since the last call.
    std::vector<Rect> takeDamage();

private:
    void adopt(std::unique_ptr<View> view);
    View* viewAt(Point where) const;

    Rect size_;
    Editor* editor_;
    BitmapRef background_;
    std::vector<std::unique_ptr<View>> views_;
    View* modal_ = nullptr;
    View* captured_ = nullptr;
    Pixels pixels_;
    std::vector<Rect> damage_;
};

}  // namespace corvane::gui
