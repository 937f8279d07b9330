// corvane-vst-check: renders a fixed test signal through a VST 2 plug-in,
// loaded as a host loads it, so that builds for different systems can be
// compared; or compares two such renderings.
//
//   corvane-vst-check --plugin PATH --out FILE [--program N] [--tempo BPM]
//                     [--rate HZ] [--seconds S] [--block FRAMES]
//   corvane-vst-check --compare FILE FILE [--tolerance T]
//
// The output file holds interleaved stereo 32-bit floats. --compare also
// takes mono or stereo 32-bit float WAV files, such as corvane-render and
// corvane-dx-render write.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/Maths.h"
#include "hosts/vst/PluginHost.h"

namespace {

constexpr int kBadInput = 2;

int fail(const std::string& message, int status = kBadInput) {
    std::fprintf(stderr, "corvane-vst-check: %s\n", message.c_str());
    return status;
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

// Noise bursts with a decay every half second, from a fixed generator and
// the project's own maths, so that every platform renders the same input.
void fillInput(std::vector<float>& left, std::vector<float>& right, float rate) {
    uint32_t state = 12345u;
    const auto burst = static_cast<std::size_t>(rate / 2.0f);
    for (std::size_t i = 0; i < left.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        const float envelope = corvane::math::exp(-static_cast<float>(i % burst) / (0.02f * rate));
        left[i] = 0.5f * noise * envelope;
        right[i] = 0.5f * envelope * corvane::math::sin(static_cast<float>(i) * 0.05f);
    }
}

uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Where the samples of a mono or stereo 32-bit float WAV file lie; false for any other WAV file.
bool findFloatWavData(const std::vector<unsigned char>& bytes, std::size_t& start, std::size_t& size) {
    bool isFloat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t length = littleEndian32(chunk + 4);
        if (length > bytes.size() - at - 8) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            const int channels = chunk[10] | chunk[11] << 8;
            isFloat = (chunk[8] | chunk[9] << 8) == 3 && (channels == 1 || channels == 2) &&
                      (chunk[22] | chunk[23] << 8) == 32;
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            start = at + 8;
            size = length;
            return isFloat;
        }
        at += 8 + length + (length & 1);
    }
    return false;
}

// Interleaved stereo floats, raw or as a float WAV file.
bool readFloats(const std::string& path, std::vector<float>& samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0, size = bytes.size();
    const bool isWav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                       std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    if (isWav && !findFloatWavData(bytes, start, size)) return false;
    samples.resize(size / sizeof(float));
    std::memcpy(samples.data(), bytes.data() + start, samples.size() * sizeof(float));
    return size % sizeof(float) == 0;
}

int compare(const std::string& a, const std::string& b, double tolerance) {
    std::vector<float> first, second;
    if (!readFloats(a, first)) return fail("cannot read " + a);
    if (!readFloats(b, second)) return fail("cannot read " + b);
    if (first.size() != second.size()) return fail(a + " and " + b + " differ in length", 1);
    double largest = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(first[i]) - second[i]));
        peak = std::max(peak, std::fabs(static_cast<double>(first[i])));
    }
    std::printf("%zu samples, peak %.3g, largest difference %.3g\n", first.size(), peak, largest);
    // Two silent renderings would agree whatever the plug-in does.
    if (peak < 1e-3) return fail(a + " is silent", 1);
    return largest <= tolerance ? 0 : 1;
}

struct Job {
    std::string plugin, out;
    int program = 0;
    double tempo = 0.0;
    bool hasTempo = false;
    double rate = 44100.0, seconds = 2.0;
    int block = 512;
};

int render(const Job& job) {
    std::string error;
    const auto library = corvane::vst::PluginLibrary::load(job.plugin, error);
    if (!library) return fail(error, 1);
    auto effect = corvane::vst::HostedEffect::create(*library, error);
    if (!effect) return fail(error, 1);
    effect->open();
    effect->setSampleRate(static_cast<float>(job.rate));
    effect->setBlockSize(job.block);
    if (job.hasTempo) effect->setTempo(job.tempo);
    effect->setProgram(job.program);
    effect->resume();

    const auto frames = static_cast<std::size_t>(job.rate * job.seconds);
    std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
    fillInput(left, right, static_cast<float>(job.rate));
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(job.block)) {
        const auto count = static_cast<int32_t>(std::min<std::size_t>(job.block, frames - start));
        float* in[2] = {left.data() + start, right.data() + start};
        float* out[2] = {outLeft.data() + start, outRight.data() + start};
        effect->processReplacing(in, out, count);
    }
    effect.reset();

    std::vector<float> interleaved(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = outLeft[i];
        interleaved[2 * i + 1] = outRight[i];
    }
    // Written beside the target and renamed, so no half file is left.
    const std::string partial = job.out + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(interleaved.data()),
                  static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
        if (!out) {
            std::remove(partial.c_str());
            return fail("cannot write " + job.out, 1);
        }
    }
    std::remove(job.out.c_str());
    if (std::rename(partial.c_str(), job.out.c_str()) != 0) {
        std::remove(partial.c_str());
        return fail("cannot write " + job.out, 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Job job;
    std::string compareA, compareB;
    double tolerance = 1e-4;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        double number = 0.0;
        if (flag == "--compare" && i + 2 < argc) {
            compareA = argv[++i];
            compareB = argv[++i];
        } else if (!hasValue) {
            return fail("missing value or unknown flag " + flag);
        } else if (flag == "--plugin") {
            job.plugin = argv[++i];
        } else if (flag == "--out") {
            job.out = argv[++i];
        } else if (!parseNumber(argv[++i], number)) {
            return fail("not a number for " + flag + ": " + argv[i]);
        } else if (flag == "--program" && number >= 0 && number < 64 && number == std::floor(number)) {
            job.program = static_cast<int>(number);
        } else if (flag == "--tempo" && number > 0) {
            job.tempo = number;
            job.hasTempo = true;
        } else if (flag == "--rate" && number > 0) {
            job.rate = number;
        } else if (flag == "--seconds" && number > 0 && number <= 60) {
            job.seconds = number;
        } else if (flag == "--block" && number >= 1 && number <= 65536 && number == std::floor(number)) {
            job.block = static_cast<int>(number);
        } else if (flag == "--tolerance" && number >= 0) {
            tolerance = number;
        } else {
            return fail("unknown flag or value out of range: " + flag + " " + argv[i]);
        }
    }
    if (!compareA.empty()) return compare(compareA, compareB, tolerance);
    if (job.plugin.empty() || job.out.empty()) return fail("--plugin and --out are needed");
    return render(job);
}
