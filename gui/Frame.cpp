#include "gui/Frame.h"

#include "gui/Editor.h"

namespace corvane::gui {

Frame::Frame(const Rect& size, Editor* editor)
    : size_(size), editor_(editor), pixels_(size.width(), size.height()) {}

Frame::~Frame() {
    // Views ask for the modal view as they go.
    modal_ = nullptr;
    captured_ = nullptr;
}

void Frame::setBackground(BitmapRef background) {
    background_ = std::move(background);
    redraw(size_);
}

void Frame::adopt(std::unique_ptr<View> view) {
    view->attach(this);
    view->setDirty();
    views_.push_back(std::move(view));
}

void Frame::setModalView(View* view) {
    const Rect shown = modal_ ? modal_->rect() : Rect{};
    modal_ = view;
    captured_ = nullptr;
    if (modal_) {
        modal_->attach(this);
        modal_->setDirty();
    }
    redraw(shown.united(modal_ ? modal_->rect() : Rect{}));
}

View* Frame::viewAt(Point where) const {
    if (modal_) return modal_->rect().contains(where) ? modal_ : nullptr;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        View* view = it->get();
        if (view->takesMouse() && view->rect().contains(where)) return view;
    }
    return nullptr;
}

void Frame::mouseDown(Point where, int32_t buttons) {
    if (captured_) return;
    View* view = viewAt(where);
    if (view && view->mouseDown(where, buttons)) captured_ = view;
}

void Frame::mouseMoved(Point where, int32_t buttons) {
    if (captured_) captured_->mouseMoved(where, buttons);
}

void Frame::mouseUp(Point where, int32_t buttons) {
    View* view = captured_;
    captured_ = nullptr;
    if (view) view->mouseUp(where, buttons);
}

void Frame::wheel(Point where, float distance, int32_t buttons) {
    if (captured_) return;
    if (View* view = viewAt(where)) view->wheel(where, distance, buttons);
}

void Frame::idle() {
    // Gathered first: drawing one rectangle also draws, and so cleans, the
    // views that overlap it.
    std::vector<Rect> dirty;
    for (const auto& view : views_)
        if (view->isDirty()) dirty.push_back(view->rect());
    if (modal_ && modal_->isDirty()) dirty.push_back(modal_->rect());
    for (const Rect& rect : dirty) redraw(rect);
}

void Frame::redraw(const Rect& rect) {
    const Rect clip = rect.intersected(size_);
    if (clip.empty()) return;
    if (background_)
        pixels_.copyFrom(background_->pixels(), {0, 0}, size_, clip);
    for (const auto& view : views_)
        if (!view->rect().intersected(clip).empty()) view->draw(pixels_, clip);
    if (modal_ && !modal_->rect().intersected(clip).empty()) modal_->draw(pixels_, clip);
    damage_.push_back(clip);
}

std::vector<Rect> Frame::takeDamage() {
    std::vector<Rect> taken;
    taken.swap(damage_);
    return taken;
}

}  // namespace corvane::gui
