// One delay line: a ring of samples with a write and a read index. The
// distance between them is the delay; the parameter path asks for a new
// distance and the audio thread places the read index from it, so the index
// is always inside the ring and a request is never lost to a running advance.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"
#include "engine/Shared.h"

namespace corvane {

class DelayLine {
public:
    static constexpr int32_t kNoRequest = -1;

    bool allocate(int32_t length) {
        write_ = read_ = 0;
        return ring_.allocate(length);
    }
    void clear() { ring_.clear(); }
    int32_t length() const { return ring_.size(); }
    float* data() { return ring_.data(); }
    explicit operator bool() const { return static_cast<bool>(ring_); }

    // Any thread.
    void requestDelay(int32_t samples) { request_.publish(samples); }

    // The ring and its indices as a block's locals.
    struct Cursor {
        float* ring;
        int32_t length;
        int32_t write;
        int32_t read;

        // The delay the indices make, in samples.
        int32_t delay() const { return write >= read ? write - read : write - read + length; }
        void placeRead(int32_t delay) {
            if (length == 0) return;
            delay = delay < 0 ? 0 : delay >= length ? length - 1 : delay;
            read = write - delay;
            if (read < 0) read += length;
        }
        // Both indices n samples on, n never past the ring's end.
        void advance(int32_t n) {
            if ((read += n) == length) read = 0;
            if ((write += n) == length) write = 0;
        }
        // One plain-mode sample: write, then read, then advance both.
        float tick(float in) {
            ring[write] = in;
            const float out = ring[read];
            advance(1);
            return out;
        }
    };

    Cursor cursor() { return {ring_.data(), ring_.size(), write_, read_}; }
    void keep(const Cursor& c) {
        write_ = c.write;
        read_ = c.read;
    }

    // Audio thread, or the host thread while no block renders. Returns
    // whether a request was taken over.
    bool takeRequest(Cursor& c) {
        if (request_ == kNoRequest) return false;
        c.placeRead(request_.take(kNoRequest));
        return true;
    }
    bool takeRequest() {
        Cursor c = cursor();
        const bool taken = takeRequest(c);
        keep(c);
        return taken;
    }

private:
    Buffer ring_;
    int32_t write_ = 0;
    int32_t read_ = 0;
    Shared<int32_t> request_{kNoRequest};
};

}  // namespace corvane
