// jingle-synth OUT.wav: renders jingle's music, a 16-bar loop in D major at
// 100 BPM (38.4 s, 44.1 kHz stereo), as a wave file that repeats seamlessly.
//
// Every note is rendered into a circular buffer, so tails that run past the
// end of the loop sound again at its start. The loop's length is a whole
// number of Layer III frames (1152 samples), and the music rests for the last
// few milliseconds before its downbeat: that short stretch is where the
// encoder's delay and padding fall once make-music.sh has encoded the loop.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBars = 16;
constexpr int kBeatsPerBar = 4;
constexpr int kSamplesPerBeat = kRate * 60 / 100;
constexpr int kLoopLength = kBars * kBeatsPerBar * kSamplesPerBeat;
static_assert(kLoopLength % 1152 == 0, "the loop must be a whole number of Layer III frames");

// The stretch around the loop point that the encoded stream cannot carry:
// the encoder's delay with the decoder's (1105 samples) at the start and the
// last frame's padding (47 samples) at the end. The music is silent there;
// its grid starts a little later and it fades out a little earlier.
constexpr int kLeadSilence = 1105;
constexpr int kTailSilence = 47;
constexpr int kGridOffset = 1600;
constexpr int kFadeOut = 1323;  // 30 ms
constexpr int kFadeIn = 441;    // 10 ms
constexpr int kMargin = 32;     // the codec smears transients by a few samples

constexpr double kTwoPi = 6.283185307179586;

struct Stereo {
    std::vector<double> left = std::vector<double>(kLoopLength);
    std::vector<double> right = std::vector<double>(kLoopLength);
};

double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

int beatPosition(double beat) { return kGridOffset + static_cast<int>(std::lround(beat * kSamplesPerBeat)); }

// Linear attack, exponential decay, and a release that starts at `length`.
double envelope(double t, double attack, double decay, double length, double release) {
    if (t < attack) return t / attack;
    double level = std::exp(-(t - attack) * decay);
    if (t > length) level *= std::max(0.0, 1.0 - (t - length) / release);
    return level;
}

// Adds a voice of `seconds` (release included) at `start`, wrapping around.
template <typename Voice>
void addNote(Stereo& out, int start, double seconds, double pan, Voice voice) {
    const int samples = static_cast<int>(seconds * kRate);
    const double leftGain = std::cos(pan * kTwoPi / 4.0);
    const double rightGain = std::sin(pan * kTwoPi / 4.0);
    for (int i = 0; i < samples; ++i) {
        const double value = voice(static_cast<double>(i) / kRate);
        const int at = (start + i) % kLoopLength;
        out.left[at] += value * leftGain;
        out.right[at] += value * rightGain;
    }
}

// Deterministic noise for the percussion.
class Noise {
public:
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / (1u << 23) - 1.0;
    }

private:
    uint32_t state_ = 0x1234567u;
};

struct Chord {
    int bass;
    int tones[4];
};

// Two bars each: Dmaj7, Bm7, Gmaj7, Asus4, Em7, F#m7, Gmaj7, A7.
constexpr Chord kChords[8] = {
    {38, {62, 66, 69, 73}}, {35, {59, 62, 66, 69}}, {31, {55, 59, 62, 66}}, {33, {57, 62, 64, 69}},
    {40, {55, 59, 62, 64}}, {42, {57, 61, 64, 66}}, {31, {55, 59, 62, 66}}, {33, {55, 57, 61, 64}},
};

// Harmonic h at 1 / h^1.6: a soft, reedy tone.
constexpr double kHarmonicLevels[6] = {1.0, 0.3299, 0.1724, 0.1088, 0.0761, 0.0569};

void renderPad(Stereo& out) {
    for (int c = 0; c < 8; ++c) {
        const double length = 8.0 * kSamplesPerBeat / kRate;
        for (int note : kChords[c].tones) {
            for (int side = 0; side < 2; ++side) {
                const double f = noteFrequency(note) * (side ? 1.0012 : 0.9988);
                addNote(out, beatPosition(c * 8.0), length + 0.9, side ? 0.8 : 0.2, [=](double t) {
                    double value = 0.0;
                    for (int h = 1; h <= 6; ++h) value += std::sin(kTwoPi * f * h * t + h) * kHarmonicLevels[h - 1];
                    return 0.028 * value * envelope(t, 0.5, 0.05, length, 0.9);
                });
            }
        }
    }
}

void renderBass(Stereo& out) {
    // Root on the beat, a pushed eighth before beats 3 and 1.
    constexpr double kPattern[] = {0.0, 1.5, 2.0, 3.5};
    for (int bar = 0; bar < kBars; ++bar) {
        const double f = noteFrequency(kChords[bar / 2].bass);
        for (double beat : kPattern) {
            addNote(out, beatPosition(bar * 4.0 + beat), 0.42, 0.5, [=](double t) {
                const double value = std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2.0 * f * t);
                return 0.22 * value * envelope(t, 0.004, 2.5, 0.36, 0.06);
            });
        }
    }
}

// FM bells arpeggiating the chord an octave up, two octaves up at the end
// of each four-bar phrase, through a ping-pong echo.
void renderBells(Stereo& out) {
    constexpr int kOrder[8] = {0, 1, 2, 3, 2, 1, 3, 2};
    Stereo dry;
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar / 2];
        for (int step = 0; step < 8; ++step) {
            const int note = chord.tones[kOrder[step]] + 12 + (bar % 4 == 3 && step >= 6 ? 12 : 0);
            const double f = noteFrequency(note);
            const double accent = step % 2 == 0 ? 1.0 : 0.7;
            addNote(dry, beatPosition(bar * 4.0 + step * 0.5), 1.4, step % 2 ? 0.65 : 0.35, [=](double t) {
                const double index = 1.6 * std::exp(-t * 7.0);
                const double value = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 2.0 * f * t));
                return 0.07 * accent * value * envelope(t, 0.002, 3.2, 1.2, 0.2);
            });
        }
    }
    // Dotted-eighth echo; running it round the loop three times settles the
    // wrapped feedback to within 0.35^3 of its steady state.
    const int delay = kSamplesPerBeat * 3 / 4;
    std::vector<double> lineLeft(delay), lineRight(delay);
    int position = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < kLoopLength; ++i) {
            const double echoLeft = lineLeft[position], echoRight = lineRight[position];
            lineLeft[position] = dry.right[i] * 0.5 + echoRight * 0.35;
            lineRight[position] = dry.left[i] * 0.5 + echoLeft * 0.35;
            position = (position + 1) % delay;
            if (pass == 2) {
                out.left[i] += dry.left[i] + echoLeft;
                out.right[i] += dry.right[i] + echoRight;
            }
        }
    }
}

void renderDrums(Stereo& out) {
    Noise noise;
    for (int bar = 0; bar < kBars; ++bar) {
        for (double beat : {0.0, 2.0, bar % 2 ? 2.5 : -1.0}) {
            if (beat < 0) continue;
            addNote(out, beatPosition(bar * 4.0 + beat), 0.5, 0.5, [](double t) {
                const double phase = kTwoPi * (48.0 * t + 90.0 / 28.0 * (1.0 - std::exp(-t * 28.0)));
                return 0.45 * std::sin(phase) * envelope(t, 0.001, 7.0, 0.42, 0.08);
            });
        }
        for (double beat : {1.0, 3.0}) {
            std::vector<double> burst(static_cast<size_t>(0.3 * kRate));
            for (double& sample : burst) sample = noise.next();
            addNote(out, beatPosition(bar * 4.0 + beat), 0.3, 0.45, [burst](double t) {
                const double value = 0.6 * burst[static_cast<size_t>(t * kRate)] + std::sin(kTwoPi * 185.0 * t);
                return 0.1 * value * envelope(t, 0.001, 16.0, 0.25, 0.05);
            });
        }
        for (int step = 0; step < 8; ++step) {
            std::vector<double> burst(static_cast<size_t>(0.08 * kRate));
            double previous = 0.0;
            for (double& sample : burst) {
                const double white = noise.next();
                sample = white - previous;  // first difference: a bright hiss
                previous = white;
            }
            const double level = step % 2 ? 0.05 : 0.03;
            addNote(out, beatPosition(bar * 4.0 + step * 0.5), 0.08, 0.62, [burst, level](double t) {
                return level * burst[static_cast<size_t>(t * kRate)] * envelope(t, 0.0005, 45.0, 0.06, 0.02);
            });
        }
    }
}

// Silences the stretch around the loop point with raised-cosine fades.
double loopPointGain(int i) {
    const int silentFrom = kLoopLength - kTailSilence - kMargin;
    const int silentTo = kLeadSilence + kMargin;
    const auto rise = [](double x) { return 0.5 - 0.5 * std::cos(x * kTwoPi / 2.0); };
    if (i >= silentFrom || i < silentTo) return 0.0;
    if (i >= silentFrom - kFadeOut) return rise(static_cast<double>(silentFrom - i) / kFadeOut);
    if (i < silentTo + kFadeIn) return rise(static_cast<double>(i - silentTo) / kFadeIn);
    return 1.0;
}

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool writeWave(const char* path, const Stereo& music) {
    std::string bytes = "RIFF";
    const uint32_t dataBytes = kLoopLength * 4u;
    putLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, 2, 2);
    putLittleEndian(bytes, kRate, 4);
    putLittleEndian(bytes, kRate * 4, 4);
    putLittleEndian(bytes, 4, 2);
    putLittleEndian(bytes, 16, 2);
    bytes += "data";
    putLittleEndian(bytes, dataBytes, 4);
    for (int i = 0; i < kLoopLength; ++i) {
        for (double value : {music.left[i], music.right[i]}) {
            const double shaped = std::tanh(value * loopPointGain(i));
            putLittleEndian(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(shaped * 30000.0))), 2);
        }
    }
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jingle-synth OUT.wav\n");
        return 2;
    }
    Stereo music;
    renderPad(music);
    renderBass(music);
    renderBells(music);
    renderDrums(music);
    if (!writeWave(argv[1], music)) {
        std::fprintf(stderr, "jingle-synth: cannot write %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    return 0;
}
