#include "dx/ParamEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "params/Maths.h"
#include "dx/ParamInfo.h"

namespace corvane::dx {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool startsBefore(const MP_ENVELOPE_SEGMENT& a, const MP_ENVELOPE_SEGMENT& b) { return a.rtStart < b.rtStart; }

// By start, then by the rest, so that identical segments lie side by side.
bool before(const MP_ENVELOPE_SEGMENT& a, const MP_ENVELOPE_SEGMENT& b) {
    if (a.rtStart != b.rtStart) return a.rtStart < b.rtStart;
    if (a.rtEnd != b.rtEnd) return a.rtEnd < b.rtEnd;
    return std::memcmp(&a.valStart, &b.valStart, 16) < 0;
}

bool identical(const MP_ENVELOPE_SEGMENT& a, const MP_ENVELOPE_SEGMENT& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int64_t toSamples(REFERENCE_TIME t, double samplesPerUnit) {
    return truncateSaturated(0.5 + static_cast<double>(t) * samplesPerUnit);
}

double curveValue(MP_CURVE_TYPE curve, double from, double to, double f) {
    const double d = to - from;
    switch (curve) {
        case MP_CURVE_JUMP: return from;
        case MP_CURVE_LINEAR: return from + d * f;
        case MP_CURVE_SQUARE: return from + d * f * f;
        case MP_CURVE_INVSQUARE: return to - d * (f - 1.0) * (f - 1.0);
        default: return from + d * (math::sin((f - 0.5) * kPi) + 1.0) / 2.0;  // sine, and unknown curves
    }
}

}  // namespace

int64_t truncateSaturated(double x) {
    if (std::isnan(x)) return 0;
    if (x < -9.2e18) return INT64_MIN;
    if (x > 9.2e18) return INT64_MAX;
    return static_cast<int64_t>(x);
}

void ParamEnvelope::init(const MP_PARAMINFO& info) {
    info_ = info;
    const float start = toInternal(info_, info_.mpdNeutralValue);
    value_.store(start);
    heldValue_.store(start);
    isCaptured_.store(false);
    isHeld_.store(true);
}

void ParamEnvelope::set(float value) {
    const float v = toInternal(info_, value);
    heldValue_.store(v, std::memory_order_relaxed);
    value_.store(v, std::memory_order_relaxed);
    isHeld_.store(true, std::memory_order_release);
}

HRESULT ParamEnvelope::add(const MP_ENVELOPE_SEGMENT* segments, DWORD count, double samplesPerUnit) {
    AutoLock hold(lock_);
    const size_t first = segments_.size();
    try {
        reach_.reserve(first + count);  // indexSegments then cannot fail
        segments_.insert(segments_.end(), segments, segments + count);
    } catch (const std::exception&) {  // no memory, or more segments than a vector can hold
        return E_OUTOFMEMORY;
    }
    REFERENCE_TIME earliest = INT64_MAX;
    for (size_t i = first; i < segments_.size(); ++i) {
        MP_ENVELOPE_SEGMENT& s = segments_[i];
        const double sample = std::trunc(static_cast<double>(s.rtStart) * samplesPerUnit);
        s.rtStart = truncateSaturated(sample / samplesPerUnit + 0.5);
        earliest = std::min(earliest, s.rtStart);
    }
    // Sorted before the search, so that only segments that start before the
    // new ones are dropped, whatever order the host sends them in; among
    // equal starts the new ones come last and replace the old.
    std::stable_sort(segments_.begin(), segments_.end(), startsBefore);
    const int32_t holding = findSegment(earliest);
    if (holding >= 1) segments_.erase(segments_.begin(), segments_.begin() + holding);
    std::sort(segments_.begin(), segments_.end(), before);
    segments_.erase(std::unique(segments_.begin(), segments_.end(), identical), segments_.end());
    indexSegments();
    return S_OK;
}

void ParamEnvelope::flush(REFERENCE_TIME start, REFERENCE_TIME end) {
    AutoLock hold(lock_);
    segments_.erase(std::remove_if(segments_.begin(), segments_.end(),
                                   [&](const MP_ENVELOPE_SEGMENT& s) { return s.rtEnd > start && s.rtStart < end; }),
                    segments_.end());
    indexSegments();
    if (segments_.empty() && !isHeld_.load() && !isCaptured_.load()) {
        heldValue_.store(value_.load());
        isHeld_.store(true, std::memory_order_release);
    }
}

void ParamEnvelope::evaluate(REFERENCE_TIME t) {
    AutoLock hold(lock_);
    const int32_t i = findSegment(t);
    if (i < 0) return;
    const MP_ENVELOPE_SEGMENT& s = segments_[i];
    if (t > s.rtEnd) {
        value_.store(toInternal(info_, s.valEnd), std::memory_order_relaxed);
        return;
    }
    const double from = toInternal(info_, s.valStart);
    const double to = toInternal(info_, s.valEnd);
    // In double: the times of a segment may lie far apart.
    const double elapsed = static_cast<double>(t) - static_cast<double>(s.rtStart);
    const double duration = static_cast<double>(s.rtEnd) - static_cast<double>(s.rtStart);
    double v = to;
    if (s.rtEnd != s.rtStart) {
        const double f = (elapsed * kSecondsPerUnit) * (1.0 / (duration * kSecondsPerUnit));
        v = curveValue(s.iCurve, from, to, f);
    }
    value_.store(static_cast<float>(v), std::memory_order_relaxed);
    isHeld_.store(false, std::memory_order_release);  // the segments lead again
}

bool ParamEnvelope::appendChangePoints(int64_t start, int64_t end, double samplesPerUnit,
                                       std::vector<int64_t>& points) const {
    AutoLock hold(lock_);
    const auto inRange = [&](int64_t sample) { return sample >= start && sample < end; };
    // Segments whose ends, and all ends before them, lie before the sample
    // add nothing; nor do those that start after it, when every segment
    // runs forward.
    size_t i = 0;
    if (allForward_) {
        i = std::partition_point(reach_.begin(), reach_.end(),
                                 [&](REFERENCE_TIME t) { return toSamples(t, samplesPerUnit) < start; }) -
            reach_.begin();
    }
    for (; i < segments_.size(); ++i) {
        const int64_t first = toSamples(segments_[i].rtStart, samplesPerUnit);
        if (allForward_ && first >= end) break;
        if (inRange(first)) points.push_back(first);
        const int64_t last = toSamples(segments_[i].rtEnd, samplesPerUnit);
        if (inRange(last)) points.push_back(last);
    }
    return !segments_.empty();
}

void ParamEnvelope::beginCapture() {
    if (!isHeld_.load() && !isCaptured_.load()) heldValue_.store(value_.load(), std::memory_order_relaxed);
    isCaptured_.store(true, std::memory_order_release);
}

void ParamEnvelope::indexSegments() {
    reach_.resize(segments_.size());
    allForward_ = true;
    REFERENCE_TIME latest = INT64_MIN;
    for (size_t i = 0; i < segments_.size(); ++i) {
        latest = std::max(latest, segments_[i].rtEnd);
        reach_[i] = latest;
        allForward_ = allForward_ && segments_[i].rtEnd >= segments_[i].rtStart;
    }
}

int32_t ParamEnvelope::findSegment(REFERENCE_TIME t) const {
    if (segments_.empty()) return -1;
    const int32_t last = static_cast<int32_t>(segments_.size()) - 1;
    if (t >= segments_[last].rtEnd) return last;
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), t,
                                        [](REFERENCE_TIME time, const MP_ENVELOPE_SEGMENT& s) { return time < s.rtStart; });
    return static_cast<int32_t>(after - segments_.begin()) - 1;
}

}  // namespace corvane::dx
