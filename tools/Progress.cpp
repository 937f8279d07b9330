#include "tools/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace corvane::render {

namespace {

constexpr auto kDelayBeforeShowing = std::chrono::milliseconds(500);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(uint64_t totalFrames)
    : total_(totalFrames), enabled_(totalFrames > 0 && isatty(STDERR_FILENO)), start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
    if (shown_) std::fprintf(stderr, "\r%*s\r", kBarWidth + 20, "");
}

void ProgressBar::update(uint64_t framesDone) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kDelayBeforeShowing || (shown_ && now - lastDrawn_ < kRedrawInterval)) return;
    shown_ = true;
    lastDrawn_ = now;
    const int filled = static_cast<int>(kBarWidth * framesDone / total_);
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(100 * framesDone / total_));
    std::fflush(stderr);
}

}  // namespace corvane::render
