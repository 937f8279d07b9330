// Input peak meter that sees each sample as late as the host plays the
// output: samples pass a ring as long as the output latency, and the oldest
// one is measured.
#pragma once

#include <cstdint>

#include "Buffer.h"
#include "Shared.h"

namespace corvane {

class InputMeter {
public:
    bool allocate(int32_t length) {
        index_ = 0;
        return history_[0].allocate(length) && history_[1].allocate(length);
    }
    int32_t length() const { return history_[0].size(); }
    explicit operator bool() const { return history_[0] && history_[1]; }

    void clear() {
        history_[0].clear();
        history_[1].clear();
        for (auto& p : peaks_) p = 0.0f;
    }

    struct Peaks {
        float largest[2];
        float smallest[2];
    };

    // Audio thread: peaks are kept in locals for a block.
    Peaks beginBlock() const { return {{peaks_[0], peaks_[1]}, {peaks_[2], peaks_[3]}}; }
    void endBlock(const Peaks& p) {
        peaks_[0] = p.largest[0];
        peaks_[1] = p.largest[1];
        peaks_[2] = p.smallest[0];
        peaks_[3] = p.smallest[1];
    }

    void tick(float left, float right, Peaks& p) {
        history_[0][index_] = left;
        history_[1][index_] = right;
        if (++index_ == history_[0].size()) index_ = 0;
        measure(history_[0][index_], p.largest[0], p.smallest[0]);
        measure(history_[1][index_], p.largest[1], p.smallest[1]);
    }

    // User-interface thread.
    void takePeaks(float& left, float& right) {
        left = magnitude(peaks_[0], peaks_[2]);
        right = magnitude(peaks_[1], peaks_[3]);
        for (auto& p : peaks_) p = 0.0f;
    }

private:
    static void measure(float x, float& largest, float& smallest) {
        if (x > largest)
            largest = x;
        else if (x < smallest)
            smallest = x;
    }
    static float magnitude(float largest, float smallest) { return -smallest > largest ? -smallest : largest; }

    Buffer history_[2];
    int32_t index_ = 0;
    // Largest left, largest right, smallest left, smallest right.
    Shared<float> peaks_[4];
};

}  // namespace corvane
