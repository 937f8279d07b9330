// Numbers the stages are built from, in plain C++: the engine and the
// reference engine take them from here.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvane {

// Angles in single precision.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// The LFO's sine table: 1000 entries over one cycle, entry 999 being
// sin(2 pi); entries per radian, 999 / (2 pi).
constexpr int32_t kSineEntries = 1000;
constexpr float kSineEntriesPerRadian = 158.99579f;

// The sample-and-hold wave's numbers: uniform over 0..32767 from a linear
// congruential generator, mapped to -1..1.
inline float randomBipolar(uint32_t& state) {
    state = state * 214013u + 2531011u;
    const int32_t r = static_cast<int32_t>((state >> 16) & 0x7FFF);
    return 2.0f * static_cast<float>(r) / 32767.0f - 1.0f;
}

// Samples from song position `quarters` to the next sample-and-hold restart
// on a grid of 4 x numeratorIndex quarter notes; -1 for index 0 (no grid).
inline int32_t sampleHoldCountdown(double quarters, int32_t numeratorIndex, float tempoBpm, int32_t sampleRate) {
    if (numeratorIndex <= 0 || !std::isfinite(quarters) || !(tempoBpm > 0.0f)) return -1;
    const double span = 4.0 * numeratorIndex;
    const double grid = std::trunc(1.0 + quarters / span) * span;
    return static_cast<int32_t>((grid - quarters) * 60.0 * sampleRate / tempoBpm);
}

// The drive's detector: the length of its moving sums at a sample rate.
constexpr int32_t kMaxDetectorLength = 16;
inline int32_t detectorLengthForRate(int32_t sampleRate) {
    if (sampleRate < 25001) return 2;
    if (sampleRate < 50001) return 4;
    if (sampleRate < 100001) return 8;
    return kMaxDetectorLength;
}

// Reverb taps: 16 buffers, group A (6, spring only), B (6), C (4). A read
// position sits at mask - factor * s, where s scales the structure to the
// sample rate: rate * kSpringScale or rate * kPlateScale.
constexpr int32_t kReverbBuffers = 16;
constexpr double kSpringFactors[kReverbBuffers] = {
    0.5 * 32767.0, 0.5 * 32767.0, 0.5 * 39513.06570839413, 0.5 * 39513.06570839413,
    0.5 * 47647.92275589291, 0.5 * 47647.92275589291,
    515.4478875, 515.4478875, 427.4463375, 427.4463375, 389.250225, 389.250225,
    2606.01705, 2568.42495, 2129.11335, 2160.07155};
constexpr double kPlateFactors[kReverbBuffers] = {
    0, 0, 0, 0, 0, 0,
    0.5 * 3182331.04, 0.5 * 2662541.5656, 0.5 * 3295698.3066, 0.5 * 2506079.1406,
    0.5 * 3064032.3399, 0.5 * 2924267.9781,
    0.75 * 417287.745, 0.75 * 156341.1871, 0.75 * 304978.8525, 0.75 * 117807.1951};
constexpr double kSpringScale = 3.298289012574727e-06;
constexpr double kPlateScale = 44.1 * 5.0 * 6.920296933332697e-10;

}  // namespace corvane
