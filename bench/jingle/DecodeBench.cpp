// Decoding throughput on three minutes of 44.1 kHz stereo at 128 kbit/s,
// with Debian's mpg123 decoding the same stream in the same run for the
// ratio (its default, vectorised decoder and its generic one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "jingle/Convert.h"
#include "jingle/Decoder.h"
#include "tests/jingle/Support.h"

namespace {

constexpr double kSeconds = 180.0;
constexpr double kRate = 44100.0;
constexpr size_t kPieceSize = 4096;

struct Material {
    std::string path;
    std::vector<uint8_t> stream;
    std::string error;
};

const Material& material() {
    static const Material m = [] {
        Material made;
        if (!corvane::jingle::test::toolAvailable("lame")) {
            made.error = "lame is not installed";
            return made;
        }
        const std::string dir = corvane::jingle::test::scratchDirectory();
        corvane::jingle::test::writeTestSignal(dir + "/in.wav", static_cast<int>(kRate), 2, kSeconds);
        made.path = dir + "/stream.mp3";
        if (corvane::jingle::test::run("lame -t --quiet -b 128 " + dir + "/in.wav " + made.path) != 0) {
            made.error = "lame failed";
            return made;
        }
        made.stream = corvane::jingle::test::readFile(made.path);
        return made;
    }();
    return m;
}

void report(benchmark::State& state, size_t frames) {
    const double audio = static_cast<double>(frames) * 1152.0 / kRate;
    state.counters["audio_s_per_s"] =
        benchmark::Counter(audio * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Time per frame, in nanoseconds: the inverted rate of frames counted in
    // units of 1e-9.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Decoder(benchmark::State& state) {
    const Material& m = material();
    if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    std::vector<uint8_t> pcm(corvane::jingle::kMinOutputCapacity);
    size_t frames = 0;
    for (auto _ : state) {
        corvane::jingle::Decoder decoder{};
        corvane::jingle::start(decoder);
        frames = 0;
        for (size_t at = 0; at < m.stream.size(); at += kPieceSize) {
            const uint8_t* piece = m.stream.data() + at;
            size_t length = std::min(kPieceSize, m.stream.size() - at);
            size_t produced = 0;
            while (corvane::jingle::decode(decoder, piece, length, pcm.data(), pcm.size(), &produced) == 0) {
                ++frames;
                piece = nullptr;
                length = 0;
            }
        }
        corvane::jingle::end(decoder);
        benchmark::DoNotOptimize(pcm.data());
    }
    report(state, frames);
}
BENCHMARK(BM_Decoder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Conversion(benchmark::State& state) {
    const Material& m = material();
    if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
    }
    std::vector<uint8_t> image;
    for (auto _ : state) {
        corvane::jingle::convert(m.stream.data(), m.stream.size(), image);
        benchmark::DoNotOptimize(image.data());
    }
    report(state, (image.size() - corvane::jingle::kWaveHeaderSize) / 4608);
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond)->UseRealTime();

// mpg123 decoding the same stream to /dev/null, process start included.
void mpg123(benchmark::State& state, const char* options) {
    const Material& m = material();
    if (!m.error.empty() || !corvane::jingle::test::toolAvailable("mpg123")) {
        state.SkipWithError(m.error.empty() ? "mpg123 is not installed" : m.error.c_str());
        return;
    }
    const std::string command =
        std::string("mpg123 ") + options + " -q -s -e s16 --no-gapless " + m.path + " > /dev/null";
    for (auto _ : state) {
        if (corvane::jingle::test::run(command) != 0) {
            state.SkipWithError("mpg123 failed");
            return;
        }
    }
    report(state, corvane::jingle::scanFrames(m.stream.data(), m.stream.size()).frames);
}

void BM_Mpg123(benchmark::State& state) { mpg123(state, ""); }
void BM_Mpg123Generic(benchmark::State& state) { mpg123(state, "--cpu generic"); }
BENCHMARK(BM_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mpg123Generic)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
