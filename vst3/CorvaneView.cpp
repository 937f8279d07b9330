#include "vst3/CorvaneView.h"

#include <cstring>

#include "vst3/CorvaneVst3.h"

#if defined(_WIN32)
#include <windows.h>

#include <map>
#endif

namespace corvane {

using namespace vst3;

namespace {

#if defined(_WIN32)
constexpr FIDString kPlatformType = kPlatformTypeHWND;

// The views by their thread timers: a timer procedure is told only its id.
std::map<UINT_PTR, CorvaneView*>& timedViews() {
    static std::map<UINT_PTR, CorvaneView*> views;
    return views;
}

void CALLBACK onThreadTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = timedViews().find(id);
    if (found != timedViews().end()) found->second->idle();
}
#else
constexpr FIDString kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

}  // namespace

CorvaneView::CorvaneView(CorvaneVst3& effect)
    : effect_(effect), window_(effect.orvoEditor(), effect.windows()) {
    effect_.addRef();
}

CorvaneView::~CorvaneView() {
    removed();
    effect_.release();
}

tresult CorvaneView::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    *object = nullptr;
    if (FUnknown::iid.equals(iid) || IPlugView::iid.equals(iid))
        *object = static_cast<IPlugView*>(this);
    else if (ITimerHandler::iid.equals(iid))
        *object = static_cast<ITimerHandler*>(this);
    else if (IEventHandler::iid.equals(iid))
        *object = static_cast<IEventHandler*>(this);
    else
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t CorvaneView::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t CorvaneView::release() {
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult CorvaneView::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult CorvaneView::attached(void* parent, FIDString type) {
    if (isShown() || effect_.orvoEditor().frame()) return kResultFalse;
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (!window_.open(parent)) return kResultFalse;
    if (!startIdle()) {
        window_.close();
        return kResultFalse;
    }
    return kResultOk;
}

tresult CorvaneView::removed() {
    if (!isShown()) return kResultFalse;
    stopIdle();
    window_.close();
    return kResultOk;
}

#if defined(_WIN32)
bool CorvaneView::startIdle() {
    timer_ = SetTimer(nullptr, 0, kIdleMs, &onThreadTimer);
    if (timer_) timedViews()[timer_] = this;
    return timer_ != 0;
}

void CorvaneView::stopIdle() {
    if (!timer_) return;
    KillTimer(nullptr, timer_);
    timedViews().erase(timer_);
    timer_ = 0;
}
#else
// The host's run loop comes with its frame; without one nothing would
// redraw the panel.
bool CorvaneView::startIdle() {
    void* loop = nullptr;
    if (!frame_ || frame_->queryInterface(IRunLoop::iid.data(), &loop) != kResultOk || !loop) return false;
    runLoop_ = static_cast<IRunLoop*>(loop);
    if (runLoop_->registerTimer(this, kIdleMs) != kResultOk) {
        runLoop_->release();
        runLoop_ = nullptr;
        return false;
    }
    // Events then come at once rather than at the next tick.
    const int descriptor = window_.eventDescriptor();
    watchingEvents_ = descriptor >= 0 && runLoop_->registerEventHandler(this, descriptor) == kResultOk;
    return true;
}

void CorvaneView::stopIdle() {
    if (!runLoop_) return;
    if (watchingEvents_) runLoop_->unregisterEventHandler(this);
    watchingEvents_ = false;
    runLoop_->unregisterTimer(this);
    runLoop_->release();
    runLoop_ = nullptr;
}
#endif

void CorvaneView::onTimer() {
    idle();
    // A window whose connection is lost has no more events to wait on, and
    // its descriptor would stay readable for ever.
    if (watchingEvents_ && window_.eventDescriptor() < 0) {
        runLoop_->unregisterEventHandler(this);
        watchingEvents_ = false;
    }
}

tresult CorvaneView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    const gui::Rect& r = effect_.orvoEditor().rect();
    *size = {0, 0, r.width(), r.height()};
    return kResultOk;
}

// The panel has one size; the host may only confirm it.
tresult CorvaneView::onSize(ViewRect* newSize) {
    if (!newSize) return kInvalidArgument;
    const gui::Rect& r = effect_.orvoEditor().rect();
    return newSize->right - newSize->left == r.width() && newSize->bottom - newSize->top == r.height()
               ? kResultOk
               : kResultFalse;
}

tresult CorvaneView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    const gui::Rect& r = effect_.orvoEditor().rect();
    rect->right = rect->left + r.width();
    rect->bottom = rect->top + r.height();
    return kResultOk;
}

// The frame belongs to the host and outlives the view's use of it.
tresult CorvaneView::setFrame(IPlugFrame* frame) {
    frame_ = frame;
    return kResultOk;
}

}  // namespace corvane
