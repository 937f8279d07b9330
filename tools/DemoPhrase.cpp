#include "tools/DemoPhrase.h"

#include <algorithm>
#include <cmath>

#include "params/Maths.h"

namespace corvane::render {

namespace {

struct Note {
    double start;  // seconds
    double frequency;
    float pan;     // -1 left .. 1 right
    float gain;
};

// An A-minor figure at 120 BPM.
constexpr Note kNotes[] = {
    {0.00, 220.00, -0.7f, 0.9f}, {0.25, 261.63, 0.7f, 0.7f}, {0.50, 329.63, -0.3f, 0.7f},
    {0.75, 440.00, 0.3f, 0.8f},  {1.25, 392.00, -0.7f, 0.7f}, {1.50, 329.63, 0.7f, 0.7f},
    {1.75, 293.66, 0.0f, 0.9f},
};
constexpr double kClicks[] = {1.00, 2.25};
constexpr double kLengthSeconds = 3.0;
constexpr double kNoteSeconds = 1.0;
constexpr float kPi = 3.14159265f;

// A fixed linear congruential generator: the same noise everywhere.
class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

// Karplus-Strong: a noise burst circulating through a delay line of one
// period with a lowpass average, which decays like a plucked string.
void pluck(const Note& note, Noise& noise, StereoAudio& audio) {
    const size_t period = static_cast<size_t>(std::lround(kDemoSampleRate / note.frequency));
    std::vector<float> line(period);
    for (float& x : line) x = noise.next();
    const size_t first = static_cast<size_t>(note.start * kDemoSampleRate);
    const size_t length = std::min(static_cast<size_t>(kNoteSeconds * kDemoSampleRate), audio.left.size() - first);
    const float angle = (note.pan + 1.0f) * 0.25f * kPi;
    const float leftGain = note.gain * math::cos(angle);
    const float rightGain = note.gain * math::sin(angle);
    for (size_t i = 0; i < length; ++i) {
        const size_t at = i % period;
        const float x = line[at];
        line[at] = 0.498f * (x + line[(at + 1) % period]);
        // A short fade at the end of the note avoids a click of its own.
        const float fade = std::min(1.0f, static_cast<float>(length - i) / 441.0f);
        audio.left[first + i] += x * leftGain * fade;
        audio.right[first + i] += x * rightGain * fade;
    }
}

}  // namespace

StereoAudio demoPhrase() {
    StereoAudio audio;
    audio.sampleRate = kDemoSampleRate;
    const size_t frames = static_cast<size_t>(kLengthSeconds * kDemoSampleRate);
    audio.left.assign(frames, 0.0f);
    audio.right.assign(frames, 0.0f);
    Noise noise;
    for (const Note& note : kNotes) pluck(note, noise, audio);
    for (const double click : kClicks) {
        const size_t at = static_cast<size_t>(click * kDemoSampleRate);
        for (size_t i = 0; i < 64; ++i) {
            const float x = 0.8f * math::exp(-static_cast<float>(i) / 8.0f) * (i % 2 ? -1.0f : 1.0f);
            audio.left[at + i] += x;
            audio.right[at + i] += x;
        }
    }
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    const float scale = 0.5f / peak;
    for (size_t i = 0; i < frames; ++i) {
        audio.left[i] *= scale;
        audio.right[i] *= scale;
    }
    return audio;
}

}  // namespace corvane::render
