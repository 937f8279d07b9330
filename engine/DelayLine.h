// One delay line: a ring of samples with a write and a read index. The
// distance between them is the delay; the parameter path asks for a new
// distance and the audio thread places the read index from it, so the index
// is always inside the ring and a request is never lost to a running advance.
#pragma once

#include <cstdint>

#include "Buffer.h"
#include "Shared.h"

namespace corvane {

class DelayLine {
public:
    static constexpr int32_t kNoRequest = -1;

    bool allocate(int32_t length) {
        write = read = 0;
        return ring_.allocate(length);
    }
    void clear() { ring_.clear(); }
    int32_t length() const { return ring_.size(); }
    float* data() { return ring_.data(); }
    explicit operator bool() const { return static_cast<bool>(ring_); }

    // Any thread.
    void requestDelay(int32_t samples) { request_.publish(samples); }

    // Audio thread, or the host thread while no block renders. Returns
    // whether a request was taken over.
    bool takeRequest() {
        if (request_ == kNoRequest) return false;
        placeRead(request_.take(kNoRequest));
        return true;
    }

    void placeRead(int32_t delay) {
        const int32_t len = ring_.size();
        if (len == 0) return;
        if (delay < 0) delay = 0;
        if (delay >= len) delay = len - 1;
        read = write - delay;
        if (read < 0) read += len;
    }

    // One plain-mode sample: write, then read, then advance both.
    float tick(float in) {
        float* ring = ring_.data();
        const int32_t len = ring_.size();
        ring[write] = in;
        const float out = ring[read];
        if (++write == len) write = 0;
        if (++read == len) read = 0;
        return out;
    }

    int32_t write = 0;
    int32_t read = 0;

private:
    Buffer ring_;
    Shared<int32_t> request_{kNoRequest};
};

}  // namespace corvane
