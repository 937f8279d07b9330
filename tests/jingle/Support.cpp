#include "tests/jingle/Support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "jingle/Decoder.h"

namespace corvane::jingle::test {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string fixture(const std::string& name) { return std::string(JINGLE_FIXTURES) + "/" + name; }

std::string scratchDirectory() {
    std::string pattern = "/tmp/jingle-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
    return pattern;
}

bool toolAvailable(const char* tool) {
    return run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

void writeTestSignal(const std::string& path, int rate, int channels, double seconds) {
    const double pi = 3.14159265358979323846;
    const size_t frames = static_cast<size_t>(rate * seconds);
    std::vector<uint8_t> data;
    uint32_t noise = 12345;
    auto random = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    };
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double beat = std::fmod(t, 0.5);
        const double decay = std::exp(-beat * 8.0);
        double left = 0.25 * std::sin(2 * pi * 220 * t) * decay + 0.15 * std::sin(2 * pi * 330 * t + 1) +
                      0.1 * std::sin(2 * pi * 1320 * t) * decay;
        double right = 0.25 * std::sin(2 * pi * 277 * t) * decay + 0.12 * std::sin(2 * pi * 440 * t);
        if (beat < 0.02) left += random() * 0.6 * (1 - beat / 0.02);
        if (beat < 0.01) right += random() * 0.3 * (1 - beat / 0.01);
        for (int ch = 0; ch < channels; ++ch) {
            const double v = std::max(-1.0, std::min(1.0, ch == 0 ? left : right));
            put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767))));
        }
    }
    std::vector<uint8_t> file;
    for (char c : std::string("RIFF")) file.push_back(static_cast<uint8_t>(c));
    put32(file, static_cast<uint32_t>(36 + data.size()));
    for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
    put32(file, 16);
    put16(file, 1);
    put16(file, static_cast<unsigned>(channels));
    put32(file, static_cast<uint32_t>(rate));
    put32(file, static_cast<uint32_t>(rate * 2 * channels));
    put16(file, static_cast<unsigned>(2 * channels));
    put16(file, 16);
    for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
    put32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    writeFile(path, file);
}

std::vector<int16_t> samples(const std::vector<uint8_t>& bytes, size_t offset) {
    std::vector<int16_t> out;
    for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
        out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return out;
}

Difference compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    Difference d{0, 0.0, 0.0, std::min(a.size(), b.size())};
    double sum = 0.0;
    size_t differing = 0;
    for (size_t i = 0; i < d.length; ++i) {
        const int e = a[i] - b[i];
        if (e == 0) continue;
        ++differing;
        sum += static_cast<double>(e) * e;
        d.max = std::max(d.max, std::abs(e));
    }
    if (d.length > 0) {
        d.rms = std::sqrt(sum / static_cast<double>(d.length));
        d.fraction = static_cast<double>(differing) / static_cast<double>(d.length);
    }
    return d;
}

std::vector<uint8_t> decodeWhole(const std::vector<uint8_t>& stream, int* result) {
    size_t first = 0;
    while (first + 1 < stream.size() && !(stream[first] == 0xFF && (stream[first + 1] & 0xE0) == 0xE0)) {
        ++first;
    }
    Decoder decoder{};
    start(decoder);
    std::vector<uint8_t> pcm;
    uint8_t frame[kMinOutputCapacity];
    const uint8_t* input = stream.data() + first;
    size_t length = stream.size() - first;
    int r;
    size_t produced = 0;
    while ((r = decode(decoder, input, length, frame, sizeof frame, &produced)) == 0) {
        pcm.insert(pcm.end(), frame, frame + produced);
        input = nullptr;
        length = 0;
    }
    end(decoder);
    if (result) *result = r;
    return pcm;
}

std::vector<uint8_t> syntheticFrame(bool mpeg1, int bitrateIndex, int samplingIndex, int padding,
                                    int channelMode, size_t length, int layerBits) {
    std::vector<uint8_t> frame(std::max<size_t>(length, 4), 0);
    frame[0] = 0xFF;
    frame[1] = static_cast<uint8_t>(0xF0 | (mpeg1 ? 0x08 : 0) | (layerBits << 1) | 1);
    frame[2] = static_cast<uint8_t>((bitrateIndex << 4) | (samplingIndex << 2) | (padding << 1));
    frame[3] = static_cast<uint8_t>(channelMode << 6);
    return frame;
}

}  // namespace corvane::jingle::test
