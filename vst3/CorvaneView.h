// The front panel as a VST 3 view: the effect's panel editor in a child
// window of the host's, of the panel's fixed size. The view has no thread:
// on Linux the host's run loop calls it on a timer and when the window's
// display connection has events; on Windows a timer of the user-interface
// thread does. Each call delivers the window's events, runs the panel's
// idle and shows what was redrawn, as a VST 2 host's idle calls do.
//
// One view at a time shows the panel: another one's attached is refused
// while it is shown. The view keeps the effect alive.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/EditorWindow.h"
#include "vst3/kit/Vst3View.h"

namespace corvane {

class CorvaneVst3;

class CorvaneView final : public vst3::IPlugView, public vst3::ITimerHandler, public vst3::IEventHandler {
public:
    // How often the panel's idle runs while the view is shown.
    static constexpr uint32_t kIdleMs = 20;

    explicit CorvaneView(CorvaneVst3& effect);
    CorvaneView(const CorvaneView&) = delete;
    CorvaneView& operator=(const CorvaneView&) = delete;

    // FUnknown
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    // IPlugView
    vst3::tresult VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_API removed() override;
    vst3::tresult VST3_API onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API onKeyDown(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API onKeyUp(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_API onFocus(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult VST3_API setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_API canResize() override { return vst3::kResultFalse; }
    vst3::tresult VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    // ITimerHandler, IEventHandler: the host's run loop.
    void VST3_API onTimer() override;
    void VST3_API onFDIsSet(vst3::FileDescriptor) override { idle(); }

    bool isShown() const { return window_.isOpen(); }
    // One round of the window's events, the panel's idle and its redraws.
    void idle() { window_.idle(); }

private:
    ~CorvaneView();

    bool startIdle();
    void stopIdle();

    std::atomic<uint32_t> references_{1};
    CorvaneVst3& effect_;
    gui::EditorWindow window_;
    vst3::IPlugFrame* frame_ = nullptr;
    // Linux: the frame's run loop while shown.
    vst3::IRunLoop* runLoop_ = nullptr;
    bool watchingEvents_ = false;
    // Windows: the thread timer while shown.
    uintptr_t timer_ = 0;
};

}  // namespace corvane
