#include "tools/measure/Analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "params/Maths.h"
#include "tools/measure/Signals.h"

namespace corvane::measure {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Complex = std::complex<double>;

double powerDb(double meanSquare) { return meanSquare > 0.0 ? 10.0 * math::log10(meanSquare) : kSilentDb; }

double sumAt(const StereoAudio& audio, uint64_t i) {
    return static_cast<double>(audio.left[i]) + static_cast<double>(audio.right[i]);
}

// In-place radix-2 transform; the size is a power of two.
void transform(std::vector<Complex>& x, bool inverse) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * kPi / static_cast<double>(length);
        const Complex step(math::cos(angle), math::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            Complex w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k) {
                const Complex a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

size_t powerOfTwoAtLeast(size_t n) {
    size_t size = 1;
    while (size < n) size <<= 1;
    return size;
}

// One biquad section, direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting of loudness metering for a sample rate: the head's
// high-frequency shelf, then the low-frequency roll-off.
std::array<Biquad, 2> kWeighting(double rate) {
    const double shelfHz = 1681.974450955533, shelfDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    double k = math::tan(kPi * shelfHz / rate);
    const double vh = math::exp(shelfDb * 0.11512925464970229);
    const double vb = math::exp(math::log(vh) * 0.4996667741545416);
    double a0 = 1.0 + k / shelfQ + k * k;
    const Biquad shelf{(vh + vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / shelfQ + k * k) / a0,
                       2.0 * (k * k - 1.0) / a0, (1.0 - k / shelfQ + k * k) / a0};
    const double highPassHz = 38.13547087602444, highPassQ = 0.5003270373238773;
    k = math::tan(kPi * highPassHz / rate);
    a0 = 1.0 + k / highPassQ + k * k;
    const Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / highPassQ + k * k) / a0};
    return {shelf, highPass};
}

}  // namespace

double toDb(double amplitude) { return amplitude > 0.0 ? 20.0 * math::log10(amplitude) : kSilentDb; }

double rmsDb(const StereoAudio& audio, uint64_t from, uint64_t to) {
    to = std::min(to, audio.frames());
    if (from >= to) return kSilentDb;
    double sum = 0.0;
    for (uint64_t i = from; i < to; ++i)
        sum += static_cast<double>(audio.left[i]) * audio.left[i] + static_cast<double>(audio.right[i]) * audio.right[i];
    return powerDb(sum / (2.0 * static_cast<double>(to - from)));
}

double peakDb(const StereoAudio& audio) {
    float peak = 0.0f;
    for (uint64_t i = 0; i < audio.frames(); ++i) peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    return toDb(peak);
}

uint64_t samplesBeyondFullScale(const StereoAudio& audio) {
    uint64_t count = 0;
    for (uint64_t i = 0; i < audio.frames(); ++i)
        count += (std::fabs(audio.left[i]) > 1.0f) + (std::fabs(audio.right[i]) > 1.0f);
    return count;
}

double integratedLoudness(const StereoAudio& audio, uint64_t from, uint64_t to) {
    to = std::min(to, audio.frames());
    const uint64_t step = audio.sampleRate / 10, block = 4 * step;
    if (from >= to || to - from < block) return kSilentDb;
    std::array<std::array<Biquad, 2>, 2> weighting{kWeighting(audio.sampleRate), kWeighting(audio.sampleRate)};
    // Mean square of the weighted signal per 100 ms step, summed over both sides.
    std::vector<double> steps;
    double sum = 0.0;
    for (uint64_t i = from; i < to; ++i) {
        const double x[2] = {audio.left[i], audio.right[i]};
        for (int c = 0; c < 2; ++c) {
            const double y = weighting[c][1].step(weighting[c][0].step(x[c]));
            sum += y * y;
        }
        if ((i - from + 1) % step == 0) {
            steps.push_back(sum / static_cast<double>(step));
            sum = 0.0;
        }
    }
    std::vector<double> blocks;
    for (size_t i = 3; i < steps.size(); ++i) blocks.push_back((steps[i - 3] + steps[i - 2] + steps[i - 1] + steps[i]) / 4.0);
    const auto loudness = [](double meanSquare) { return -0.691 + powerDb(meanSquare); };
    const auto gatedMean = [&](double gate) {
        double total = 0.0;
        size_t count = 0;
        for (double b : blocks)
            if (loudness(b) > gate) {
                total += b;
                ++count;
            }
        return count ? total / static_cast<double>(count) : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) return kSilentDb;
    const double relative = gatedMean(loudness(absolute) - 10.0);
    return relative > 0.0 ? loudness(relative) : kSilentDb;
}

double sideCorrelation(const StereoAudio& audio, uint64_t from, uint64_t to) {
    to = std::min(to, audio.frames());
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (uint64_t i = from; i < to; ++i) {
        lr += static_cast<double>(audio.left[i]) * audio.right[i];
        ll += static_cast<double>(audio.left[i]) * audio.left[i];
        rr += static_cast<double>(audio.right[i]) * audio.right[i];
    }
    return ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;
}

double centroidHz(const StereoAudio& audio, uint64_t from, uint64_t to) {
    constexpr size_t kWindow = 4096;
    to = std::min(to, audio.frames());
    std::vector<double> power(kWindow / 2, 0.0);
    std::vector<Complex> frame(kWindow);
    for (uint64_t start = from; start + kWindow <= to; start += kWindow / 2) {
        for (size_t i = 0; i < kWindow; ++i) {
            const double hann = 0.5 - 0.5 * math::cos(2.0 * kPi * static_cast<double>(i) / kWindow);
            frame[i] = Complex(hann * sumAt(audio, start + i), 0.0);
        }
        transform(frame, false);
        for (size_t k = 1; k < kWindow / 2; ++k) power[k] += std::norm(frame[k]);
    }
    double weighted = 0.0, total = 0.0;
    for (size_t k = 1; k < kWindow / 2; ++k) {
        weighted += power[k] * static_cast<double>(k) * audio.sampleRate / kWindow;
        total += power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

uint64_t strongestLag(const std::vector<float>& source, const StereoAudio& output, uint64_t minLag) {
    const size_t size = powerOfTwoAtLeast(source.size() + output.frames());
    std::vector<Complex> a(size), b(size);
    for (size_t i = 0; i < source.size(); ++i) a[i] = source[i];
    for (uint64_t i = 0; i < output.frames(); ++i) b[i] = sumAt(output, i);
    transform(a, false);
    transform(b, false);
    // Phase only: a filtered echo counts as much as a clean one.
    for (size_t k = 0; k < size; ++k) {
        const Complex cross = b[k] * std::conj(a[k]);
        const double magnitude = std::abs(cross);
        b[k] = magnitude > 0.0 ? cross / magnitude : Complex(0.0, 0.0);
    }
    transform(b, true);
    uint64_t best = 0;
    double bestValue = 0.0;
    for (uint64_t lag = minLag; lag < output.frames(); ++lag)
        if (std::fabs(b[lag].real()) > bestValue) {
            bestValue = std::fabs(b[lag].real());
            best = lag;
        }
    return best;
}

int64_t firstStrongSample(const std::vector<float>& side, uint64_t from, double floorDb) {
    float peak = 0.0f;
    for (uint64_t i = from; i < side.size(); ++i) peak = std::max(peak, std::fabs(side[i]));
    if (toDb(peak) < floorDb) return -1;
    for (uint64_t i = from; i < side.size(); ++i)
        if (std::fabs(side[i]) >= 0.5f * peak) return static_cast<int64_t>(i);
    return -1;
}

std::vector<double> windowFrequencies(const StereoAudio& audio, uint64_t from, uint64_t to, uint64_t windowFrames,
                                      double belowLoudestDb) {
    std::vector<double> found;
    to = std::min(to, audio.frames());
    double loudest = kSilentDb;
    for (uint64_t start = from; start + windowFrames <= to; start += windowFrames)
        loudest = std::max(loudest, rmsDb(audio, start, start + windowFrames));
    for (uint64_t start = from; start + windowFrames <= to; start += windowFrames) {
        const double level = rmsDb(audio, start, start + windowFrames);
        if (level < loudest - belowLoudestDb) continue;
        // Time of the first and last upward crossing, to a fraction of a
        // frame; a step far smaller than the tone's is the engine's
        // anti-denormal term, not the tone.
        const double smallestStep = 0.05 * 2.0 * math::exp(level * 0.11512925464970229);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (uint64_t i = start + 1; i < start + windowFrames; ++i) {
            const double x0 = sumAt(audio, i - 1), x1 = sumAt(audio, i);
            if (x0 < 0.0 && x1 >= 0.0 && x1 - x0 > smallestStep) {
                const double at = static_cast<double>(i - 1) + x0 / (x0 - x1);
                if (first < 0.0) first = at;
                last = at;
                ++crossings;
            }
        }
        // A window the tone only grazes gives no pitch.
        if (crossings >= 2 && last - first >= 0.5 * static_cast<double>(windowFrames))
            found.push_back((crossings - 1) * audio.sampleRate / (last - first));
    }
    return found;
}

}  // namespace corvane::measure
