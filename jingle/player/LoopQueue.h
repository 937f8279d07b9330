// The gapless loop: two buffers with the same samples take turns on the
// device, so that one is always queued behind the one playing.
#pragma once

#include <atomic>

namespace corvane::jingle {

enum class Buffer { a, b, none };

class LoopQueue {
public:
    // The buffer to queue next; none once stopped. A is queued first.
    Buffer next() const { return next_.load(); }

    // A buffer finished while `queued` plays: the finished one, the other
    // buffer, comes next, unless a stop came in meanwhile. False when stopped.
    bool advance(Buffer queued) {
        return next_.compare_exchange_strong(queued, queued == Buffer::a ? Buffer::b : Buffer::a);
    }

    void stop() { next_.store(Buffer::none); }
    bool stopped() const { return next() == Buffer::none; }

private:
    std::atomic<Buffer> next_{Buffer::b};
};

// Queues A, then B, then each buffer again as soon as the other one has
// finished, until the queue is stopped or the device fails.
// `queue(buffer)` hands a buffer to the device and returns false on failure;
// `awaitDone()` blocks until a queued buffer has finished.
template <typename Queue, typename AwaitDone>
void playLoop(LoopQueue& loop, Queue queue, AwaitDone awaitDone) {
    if (!queue(Buffer::a)) return;
    for (;;) {
        const Buffer buffer = loop.next();
        if (buffer == Buffer::none || !queue(buffer)) return;
        awaitDone();
        if (!loop.advance(buffer)) return;
    }
}

}  // namespace corvane::jingle
