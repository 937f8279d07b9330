#include "lv2/ui/CorvaneUi.h"

#include <cmath>

#include "lv2/Ports.h"

namespace corvane::lv2 {

CorvaneUi::CorvaneUi(const UiHost& host, float sampleRate, BitmapLoader bitmaps, gui::TickSource ticks)
    : host_(host), editor_(*this, std::move(bitmaps), std::move(ticks)) {
    core_.start();
    // The rate limits the cutoff the readout shows; the core's own stands in
    // for a host that tells none.
    if (sampleRate > 0.0f && std::isfinite(sampleRate)) core_.resume(sampleRate, CorvaneCore::kUnknownLatency);
}

CorvaneUi::~CorvaneUi() {
    window_.reset();
    if (editor_.frame()) editor_.close();
}

bool CorvaneUi::open(void* parent, gui::WindowFactory windows) {
    if (!editor_.open(parent)) return false;
    if (!windows) return true;
    window_ = windows(parent, *editor_.frame());
    if (!window_) editor_.close();
    return window_ != nullptr;
}

void CorvaneUi::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    if (format != 0 || bufferSize != sizeof(float) || !buffer) return;
    const float value = *static_cast<const float*>(buffer);
    if (port == kMeterLeft || port == kMeterRight) {
        float& peak = peaks_[port - kMeterLeft];
        if (std::isfinite(value) && std::fabs(value) > peak) peak = std::fabs(value);
        return;
    }
    if (port < kFirstParameterPort || port >= kMeterLeft) return;
    const auto index = static_cast<int32_t>(port - kFirstParameterPort);
    const float parameter = parameterValue(index, value);
    if (!std::isnan(parameter)) core_.setParameter(index, parameter);
}

int CorvaneUi::idle() {
    if (!editor_.frame()) return 1;
    if (window_) window_->handleEvents();
    editor_.idle();
    if (window_) window_->present();
    return 0;
}

// The core keeps the value as the plug-in will (quantised, limited), and
// the port gets the value that stands for exactly that; a trigger, which
// always reads 0, gets what was set.
void CorvaneUi::setParameterAutomated(int32_t index, float value) {
    core_.setParameter(index, value);
    if (!host_.write) return;
    const float kept = kParameters[index].stored == Stored::AlwaysZero ? value : core_.getParameter(index);
    const float port = portValue(index, kept);
    host_.write(host_.controller, parameterPort(index), sizeof port, 0, &port);
}

void CorvaneUi::takeInputPeaks(float& left, float& right) {
    left = peaks_[0];
    right = peaks_[1];
    peaks_[0] = peaks_[1] = 0.0f;
}

void CorvaneUi::touch(int32_t index, bool grabbed) {
    if (host_.touch && host_.touch->touch && isParam(index))
        host_.touch->touch(host_.touch->handle, parameterPort(index), grabbed);
}

}  // namespace corvane::lv2
