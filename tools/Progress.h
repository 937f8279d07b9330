// A progress bar on standard error, shown only on a terminal and only once
// a render has taken more than a moment.
#pragma once

#include <chrono>
#include <cstdint>

namespace corvane::render {

class ProgressBar {
public:
    explicit ProgressBar(uint64_t totalFrames);
    // Clears the bar if it was shown.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(uint64_t framesDone);

private:
    using Clock = std::chrono::steady_clock;

    uint64_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
};

}  // namespace corvane::render
