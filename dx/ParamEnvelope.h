// One media parameter's automation: the value set directly, the segments
// the host sends, and the editor's capture. The segment list is guarded by
// the envelope's own lock; the value and the flags are single 32-bit words
// written and read without it, so that a reader sees the value from just
// before or just after a concurrent change.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dx/kit/ComTypes.h"
#include "dx/kit/CriticalSection.h"

namespace corvane::dx {

constexpr double kSecondsPerUnit = 0.0000001;  // REFERENCE_TIME counts 100 ns

// Truncates towards zero; values past the 64-bit range give its ends (host
// times may stand for "forever"), NaN gives 0.
int64_t truncateSaturated(double x);

class ParamEnvelope {
public:
    // Starts held at the record's neutral value, without segments.
    void init(const MP_PARAMINFO& info);

    const MP_PARAMINFO& info() const { return info_; }

    // The value that applies now: the held value while held or captured,
    // else the value last computed from the segments.
    float current() const {
        const bool held = isHeld_.load(std::memory_order_acquire) || isCaptured_.load(std::memory_order_acquire);
        return (held ? heldValue_ : value_).load(std::memory_order_relaxed);
    }
    bool isHeld() const { return isHeld_.load(std::memory_order_acquire); }

    // A value set directly (in published units): the envelope holds it.
    void set(float value);

    // Adds segments; samplesPerUnit is the sample rate in samples per
    // 100 ns. Each start is moved onto the sample grid, segments wholly
    // before the earliest new start are dropped, and identical ones kept once.
    HRESULT add(const MP_ENVELOPE_SEGMENT* segments, DWORD count, double samplesPerUnit);

    // Removes the segments that overlap [start, end); an envelope left
    // empty keeps its last value.
    void flush(REFERENCE_TIME start, REFERENCE_TIME end);

    // Follows the segments at time t (100 ns units).
    void evaluate(REFERENCE_TIME t);

    // Adds the sample positions in [start, end) where a segment starts or
    // ends; false when the envelope has no segments.
    bool appendChangePoints(int64_t start, int64_t end, double samplesPerUnit, std::vector<int64_t>& points) const;

    // While captured the editor's value wins over the segments. A capture
    // that begins while the segments lead keeps the value they gave last.
    void beginCapture();
    void endCapture() { isCaptured_.store(false, std::memory_order_release); }

private:
    // Index of the last segment starting at or before t, -1 if none does.
    int32_t findSegment(REFERENCE_TIME t) const;
    // Brings reach_ and allForward_ up to date after segments_ changed.
    void indexSegments();

    MP_PARAMINFO info_{};
    mutable CriticalSection lock_;
    std::vector<MP_ENVELOPE_SEGMENT> segments_;  // by start, under lock_
    // reach_[i]: the latest end among segments 0..i, so that the change
    // points of a sample need not visit the segments long past.
    std::vector<REFERENCE_TIME> reach_;
    bool allForward_ = true;  // no segment ends before it starts
    std::atomic<float> value_{0.0f};
    std::atomic<float> heldValue_{0.0f};
    std::atomic<bool> isHeld_{true};
    std::atomic<bool> isCaptured_{false};
};

}  // namespace corvane::dx
