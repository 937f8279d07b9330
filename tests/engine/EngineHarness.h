// Small helpers to drive an engine from tests: the fast one (DelayEngine),
// or Engine, the one the build renders with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/DelayEngine.h"
#include "engine/Engine.h"

namespace corvane::test {

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames), right(frames) {}
    size_t size() const { return left.size(); }
};

using Settings = std::initializer_list<std::pair<int32_t, float>>;

template <typename AnyEngine>
void apply(AnyEngine& engine, Settings settings) {
    for (auto [index, value] : settings) engine.setParameter(index, value);
}

// Every stage off, fully wet, no feedback, unity gains: the plain delay.
template <typename AnyEngine>
void makeBasicDelay(AnyEngine& engine) {
    apply(engine, {{kVcoOn, 0}, {kFltOn, 0}, {kDrvOn, 0}, {kModOn, 0}, {kRvbOn, 0}, {kMainMix, 1},
                   {kDlyLFb, 0}, {kDlyRFb, 0}, {kMainIn, 0.5f}, {kMainOut, 0.5f}});
}

// A block of no frames: every smoothed value lands on its target.
template <typename AnyEngine>
void settle(AnyEngine& engine) {
    float* none[2] = {nullptr, nullptr};
    engine.processReplacing(none, none, 0);
}

// Renders `input` in blocks of `block` frames (replacing) and returns the output.
template <typename AnyEngine>
Stereo render(AnyEngine& engine, const Stereo& input, int32_t block = 512, const HostTime& time = {}) {
    Stereo out(input.size());
    for (size_t start = 0; start < input.size(); start += block) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(block, input.size() - start));
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        engine.processReplacing(in, o, n, time);
    }
    return out;
}

inline Stereo impulse(size_t frames, float left = 1.0f, float right = 0.0f, size_t at = 0) {
    Stereo s(frames);
    s.left[at] = left;
    s.right[at] = right;
    return s;
}

// Index of the largest magnitude, and that magnitude.
inline std::pair<size_t, float> peak(const std::vector<float>& x, size_t from = 0) {
    size_t best = from;
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[best])) best = i;
    return {best, x.empty() ? 0.0f : std::abs(x[best])};
}

}  // namespace corvane::test
