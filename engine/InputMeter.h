// Input peak meter that sees each sample as late as the host plays the
// output: samples pass a ring as long as the output latency, and the oldest
// one is measured.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/Buffer.h"
#include "engine/Lanes.h"
#include "engine/Shared.h"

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

    // Audio thread: the rings, their index and the peaks as a block's locals.
    struct Cursor {
        float* left;
        float* right;
        int32_t length;
        int32_t index;
        float largest[2];
        float smallest[2];

        // The same as a tick per sample pair: the slots a run overwrites are
        // measured before the copy, the one after it once it is done.
        void run(const float* l, const float* r, int32_t n) {
            for (int32_t i = 0; i < n;) {
                const int32_t m = n - i < length - index ? n - i : length - index;
                extremes(left + index + 1, right + index + 1, m - 1, largest, smallest);
                std::copy(l + i, l + i + m, left + index);
                std::copy(r + i, r + i + m, right + index);
                index += m;
                if (index == length) index = 0;
                measure(left[index], largest[0], smallest[0]);
                measure(right[index], largest[1], smallest[1]);
                i += m;
            }
        }

        // The same as run for a run of n that the caller writes into the ring
        // itself: where it fits before the ring's end, the slots it will take
        // are measured and given, and once the run is written there,
        // wroteInPlace measures the slot after it.
        bool measureInPlace(int32_t n, float*& l, float*& r) {
            if (n == 0 || index + n >= length) return false;
            extremes(left + index + 1, right + index + 1, n - 1, largest, smallest);
            l = left + index;
            r = right + index;
            return true;
        }
        void wroteInPlace(int32_t n) {
            index += n;
            measure(left[index], largest[0], smallest[0]);
            measure(right[index], largest[1], smallest[1]);
        }

        void tick(float l, float r) {
            left[index] = l;
            right[index] = r;
            if (++index == length) index = 0;
            measure(left[index], largest[0], smallest[0]);
            measure(right[index], largest[1], smallest[1]);
        }
    };

    Cursor beginBlock() {
        return {history_[0].data(), history_[1].data(), history_[0].size(), index_,
                {peaks_[0], peaks_[1]}, {peaks_[2], peaks_[3]}};
    }
    void endBlock(const Cursor& c) {
        index_ = c.index;
        peaks_[0] = c.largest[0];
        peaks_[1] = c.largest[1];
        peaks_[2] = c.smallest[0];
        peaks_[3] = c.smallest[1];
    }

    // User-interface thread.
    void takePeaks(float& left, float& right) {
        left = magnitude(peaks_[0], peaks_[2]);
        right = magnitude(peaks_[1], peaks_[3]);
        for (auto& p : peaks_) p = 0.0f;
    }

private:
    // The largest and smallest of n values of each channel and the ones so
    // far. The largest is never below 0 nor the smallest above, so a value
    // can raise one of them only, as in measure. Both channels and two sets
    // of lanes share each step, so that eight chains of comparisons overlap;
    // the result does not depend on the order, nor on a value measured twice,
    // so the last four values of a short run are taken as four that overlap
    // the ones before.
    static void extremes(const float* l, const float* r, int32_t n, float largest[2], float smallest[2]) {
        const float* x[2] = {l, r};
        if (n < 4) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t k = 0; k < n; ++k) {
                    largest[c] = x[c][k] > largest[c] ? x[c][k] : largest[c];
                    smallest[c] = x[c][k] < smallest[c] ? x[c][k] : smallest[c];
                }
            return;
        }
        Quad high[2][2], low[2][2];
        for (int32_t c = 0; c < 2; ++c) {
            high[c][0] = high[c][1] = splat(largest[c]);
            low[c][0] = low[c][1] = splat(smallest[c]);
        }
        auto take = [&](int32_t c, int32_t h, int32_t at) {
            const Quad v = loadQuad(x[c] + at);
            high[c][h] = v > high[c][h] ? v : high[c][h];
            low[c][h] = v < low[c][h] ? v : low[c][h];
        };
        int32_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t h = 0; h < 2; ++h) take(c, h, i + 4 * h);
        for (int32_t c = 0; c < 2; ++c) {
            if (i + 4 <= n) take(c, 1, i);
            if (i + 4 != n && i != n) take(c, 0, n - 4);
            Quad up = high[c][1] > high[c][0] ? high[c][1] : high[c][0];
            Quad down = low[c][1] < low[c][0] ? low[c][1] : low[c][0];
            // Lanes against the lanes two, then one, apart.
            auto fold = [&](Quad upSwapped, Quad downSwapped) {
                up = upSwapped > up ? upSwapped : up;
                down = downSwapped < down ? downSwapped : down;
            };
            fold(halvesSwapped(up), halvesSwapped(down));
            fold(neighboursSwapped(up), neighboursSwapped(down));
            largest[c] = up[0] > largest[c] ? up[0] : largest[c];
            smallest[c] = down[0] < smallest[c] ? down[0] : smallest[c];
        }
    }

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
