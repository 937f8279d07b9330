#include "tools/measure/Signals.h"

#include <algorithm>
#include <cmath>

#include "params/Maths.h"

namespace corvane::measure {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed xorshift64* sequence: the same noise on every platform.
class Noise {
public:
    // Uniform in -1..1.
    double next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t bits = state_ * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(bits >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

StereoAudio silence(uint64_t frames) {
    StereoAudio audio;
    audio.sampleRate = kRate;
    audio.left.assign(frames, 0.0f);
    audio.right.assign(frames, 0.0f);
    return audio;
}

double fromDb(double db) { return math::exp(db * 0.11512925464970229); }  // 10^(db/20)

}  // namespace

uint64_t framesOf(double seconds) { return static_cast<uint64_t>(seconds * kRate + 0.5); }

StereoAudio drumLoop(double loopSeconds, double silenceSeconds, double peakDb) {
    const uint64_t loopFrames = framesOf(loopSeconds);
    std::vector<double> mono(loopFrames, 0.0);
    const uint64_t eighth = framesOf(0.25);  // 120 BPM
    Noise noise;
    for (uint64_t start = 0, step = 0; start < loopFrames; start += eighth, ++step) {
        const uint64_t end = std::min(loopFrames, start + eighth);
        const bool kick = step % 4 == 0, snare = step % 4 == 2;
        double phase = 0.0;
        for (uint64_t i = start; i < end; ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            double x = 0.25 * noise.next() * math::exp(-t * 60.0);  // hat
            if (kick) {
                // A falling pitch, 120 Hz down to 50 Hz, and a short decay.
                phase += 2.0 * kPi * (50.0 + 70.0 * math::exp(-t * 30.0)) / kRate;
                x += math::sin(phase) * math::exp(-t * 9.0);
            }
            if (snare) {
                x += 0.6 * noise.next() * math::exp(-t * 18.0);
                x += 0.4 * math::sin(2.0 * kPi * 185.0 * t) * math::exp(-t * 25.0);
            }
            mono[i] = x;
        }
    }
    double peak = 0.0;
    for (double x : mono) peak = std::max(peak, std::fabs(x));
    const double scale = peak > 0.0 ? fromDb(peakDb) / peak : 0.0;
    StereoAudio audio = silence(loopFrames + framesOf(silenceSeconds));
    for (uint64_t i = 0; i < loopFrames; ++i) audio.left[i] = audio.right[i] = static_cast<float>(mono[i] * scale);
    return audio;
}

StereoAudio noiseBurst(double rmsDb, double burstSeconds, double silenceSeconds) {
    const uint64_t burstFrames = framesOf(burstSeconds);
    StereoAudio audio = silence(burstFrames + framesOf(silenceSeconds));
    const double height = fromDb(rmsDb) * std::sqrt(3.0);  // uniform noise: RMS is height / sqrt 3
    Noise noise;
    for (uint64_t i = 0; i < burstFrames; ++i) audio.left[i] = audio.right[i] = static_cast<float>(height * noise.next());
    return audio;
}

StereoAudio click(float left, float right, double seconds) {
    StereoAudio audio = silence(framesOf(seconds));
    audio.left[0] = left;
    audio.right[0] = right;
    return audio;
}

StereoAudio sine(double hz, double rmsDb, double toneSeconds, double silenceSeconds) {
    const uint64_t toneFrames = framesOf(toneSeconds);
    StereoAudio audio = silence(toneFrames + framesOf(silenceSeconds));
    const double height = fromDb(rmsDb) * std::sqrt(2.0);
    for (uint64_t i = 0; i < toneFrames; ++i)
        audio.left[i] = audio.right[i] = static_cast<float>(height * math::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate));
    return audio;
}

}  // namespace corvane::measure
