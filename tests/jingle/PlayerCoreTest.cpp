// The player's platform-independent core: the wave image, the two-buffer
// loop, and the music it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jingle/Convert.h"
#include "jingle/player/LoopQueue.h"
#include "tests/jingle/Support.h"
#include "jingle/player/WaveImage.h"

namespace {

using corvane::jingle::Buffer;
using corvane::jingle::Bytes;

void append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body, uint32_t declared) {
    out.insert(out.end(), id, id + 4);
    append32(out, declared);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

std::vector<uint8_t> formatBody(uint16_t channels, uint16_t bits) {
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> body = {1, 0, static_cast<uint8_t>(channels), 0};
    append32(body, 22050);
    append32(body, 22050u * align);
    body.insert(body.end(), {static_cast<uint8_t>(align), 0, static_cast<uint8_t>(bits), 0});
    return body;
}

struct Chunk {
    const char* id;
    std::vector<uint8_t> body;
    long declared;  // -1: the body's size
};

std::vector<uint8_t> riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
    std::vector<uint8_t> body(form, form + 4);
    for (const Chunk& chunk : chunks)
        appendChunk(body, chunk.id, chunk.body,
                    chunk.declared < 0 ? static_cast<uint32_t>(chunk.body.size()) : static_cast<uint32_t>(chunk.declared));
    std::vector<uint8_t> image;
    appendChunk(image, "RIFF", body, static_cast<uint32_t>(body.size()));
    return image;
}

const std::vector<uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct ParseCase {
    const char* name;
    std::vector<uint8_t> image;
    bool parsed;
    size_t sampleBytes;
};

class ParseWave : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseWave, FindsTheFormatAndTheData) {
    const ParseCase& c = GetParam();
    corvane::jingle::WaveData wave{};
    ASSERT_EQ(corvane::jingle::parseWave({c.image.data(), c.image.size()}, wave), c.parsed);
    if (!c.parsed) return;
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.sampleRate, 22050u);
    EXPECT_EQ(wave.blockAlign, 4);
    ASSERT_EQ(wave.samples.size, c.sampleBytes);
    EXPECT_EQ(std::memcmp(wave.samples.data, kSamples.data(), c.sampleBytes), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Images, ParseWave,
    testing::Values(
        ParseCase{"plain", riff({{"fmt ", formatBody(2, 16), -1}, {"data", kSamples, -1}}), true, 12},
        // An odd-sized chunk is followed by a pad byte.
        ParseCase{"other_chunks_first",
                  riff({{"LIST", {1, 2, 3}, -1}, {"fmt ", formatBody(2, 16), -1}, {"data", kSamples, -1}}), true, 12},
        // A data chunk that claims more than there is, cut to whole frames.
        ParseCase{"data_cut_short", riff({{"fmt ", formatBody(2, 16), -1}, {"data", kSamples, 1000}}), true, 12},
        ParseCase{"partial_frame", riff({{"fmt ", formatBody(2, 16), -1}, {"data", {1, 2, 3, 4, 5, 6}, -1}}), true, 4},
        ParseCase{"no_data", riff({{"fmt ", formatBody(2, 16), -1}}), false, 0},
        ParseCase{"data_before_format", riff({{"data", kSamples, -1}, {"fmt ", formatBody(2, 16), -1}}), false, 0},
        ParseCase{"not_wave", riff({{"fmt ", formatBody(2, 16), -1}, {"data", kSamples, -1}}, "AVI "), false, 0},
        ParseCase{"chunk_past_the_end", riff({{"JUNK", {0, 0}, 0x7FFFFFF0}, {"fmt ", formatBody(2, 16), -1}}), false,
                  0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(WaveImage, ARiffResourceIsUsedAsItIsUpToItsRiffLength) {
    std::vector<uint8_t> resource = riff({{"fmt ", formatBody(2, 16), -1}, {"data", kSamples, -1}});
    const size_t riffLength = resource.size();
    resource.insert(resource.end(), 100, 0xEE);  // what a resource section may pad with
    std::vector<uint8_t> storage;
    Bytes image{};
    ASSERT_TRUE(corvane::jingle::waveImage({resource.data(), resource.size()}, storage, image));
    EXPECT_EQ(image.data, resource.data());
    EXPECT_EQ(image.size, riffLength);
    EXPECT_TRUE(storage.empty());
}

TEST(WaveImage, AStreamIsConverted) {
    const std::vector<uint8_t> stream = corvane::jingle::test::readFile(corvane::jingle::test::fixture("stereo_44k.mp3"));
    std::vector<uint8_t> expected;
    ASSERT_EQ(corvane::jingle::convert(stream.data(), stream.size(), expected), corvane::jingle::ConvertStatus::ok);
    std::vector<uint8_t> storage;
    Bytes image{};
    ASSERT_TRUE(corvane::jingle::waveImage({stream.data(), stream.size()}, storage, image));
    ASSERT_EQ(image.size, expected.size());
    EXPECT_EQ(std::memcmp(image.data, expected.data(), expected.size()), 0);
    corvane::jingle::WaveData wave{};
    ASSERT_TRUE(corvane::jingle::parseWave(image, wave));
    EXPECT_EQ(wave.samples.size, expected.size() - corvane::jingle::kWaveHeaderSize);
}

TEST(WaveImage, AResourceThatIsNeitherFails) {
    const std::string text = "no music in here, just words and more words";
    std::vector<uint8_t> storage;
    Bytes image{};
    EXPECT_FALSE(corvane::jingle::waveImage({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, storage, image));
}

// Drives playLoop with a device that finishes one buffer per wait.
struct FakeDevice {
    corvane::jingle::LoopQueue loop;
    std::vector<Buffer> queued;
    int waits = 0;

    template <typename OnWait>
    void play(OnWait onWait, int failAt = -1) {
        corvane::jingle::playLoop(
            loop,
            [&](Buffer buffer) {
                if (static_cast<int>(queued.size()) == failAt) return false;
                queued.push_back(buffer);
                return true;
            },
            [&] { onWait(*this, ++waits); });
    }
};

TEST(LoopQueue, BuffersAlternateWithOneAlwaysQueuedUntilStopped) {
    FakeDevice device;
    device.play([](FakeDevice& d, int waits) {
        if (waits == 5) d.loop.stop();
    });
    EXPECT_EQ(device.queued, (std::vector<Buffer>{Buffer::a, Buffer::b, Buffer::a, Buffer::b, Buffer::a, Buffer::b}));
    EXPECT_TRUE(device.loop.stopped());
}

TEST(LoopQueue, AStopBeforeTheFirstBufferFinishesQueuesNothingMore) {
    FakeDevice device;
    device.play([](FakeDevice& d, int) { d.loop.stop(); });
    EXPECT_EQ(device.queued, (std::vector<Buffer>{Buffer::a, Buffer::b}));
}

TEST(LoopQueue, AFailedWriteEndsTheLoop) {
    FakeDevice device;
    device.play([](FakeDevice&, int) {}, 3);
    EXPECT_EQ(device.queued, (std::vector<Buffer>{Buffer::a, Buffer::b, Buffer::a}));
}

// A stop that lands between a buffer finishing and the switch to the other
// one must not be overwritten by the switch.
TEST(LoopQueue, AStopIsNotUndoneByTheSwitch) {
    corvane::jingle::LoopQueue loop;
    const Buffer queued = loop.next();
    loop.stop();
    EXPECT_FALSE(loop.advance(queued));
    EXPECT_TRUE(loop.stopped());
}

// The music: decoded by the conversion, it must be exactly the 16 bars that
// jingle-synth renders, sample for sample in place, and join end to start
// without a click.
class Music : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<uint8_t> stream = corvane::jingle::test::readFile(JINGLE_MUSIC);
        std::vector<uint8_t> image;
        ASSERT_EQ(corvane::jingle::convert(stream.data(), stream.size(), image), corvane::jingle::ConvertStatus::ok);
        decoded_ = corvane::jingle::test::samples(image, corvane::jingle::kWaveHeaderSize);
        const std::string rendered = corvane::jingle::test::scratchDirectory() + "/loop.wav";
        ASSERT_EQ(corvane::jingle::test::run(std::string(JINGLE_SYNTH) + " " + rendered), 0);
        rendered_ = corvane::jingle::test::samples(corvane::jingle::test::readFile(rendered), corvane::jingle::kWaveHeaderSize);
    }

    static constexpr size_t kLoopFrames = 16 * 4 * 26460;  // 16 bars at 100 BPM
    static std::vector<int16_t> decoded_;
    static std::vector<int16_t> rendered_;
};

std::vector<int16_t> Music::decoded_;
std::vector<int16_t> Music::rendered_;

TEST_F(Music, DecodesToExactlySixteenBarsInPlace) {
    ASSERT_EQ(decoded_.size(), kLoopFrames * 2);
    ASSERT_EQ(rendered_.size(), kLoopFrames * 2);
    double signal = 0.0, error = 0.0;
    for (size_t i = 0; i < decoded_.size(); ++i) {
        signal += static_cast<double>(rendered_[i]) * rendered_[i];
        error += std::pow(static_cast<double>(decoded_[i]) - rendered_[i], 2.0);
    }
    // A sample off would leave an error as large as the signal.
    EXPECT_GT(10.0 * std::log10(signal / error), 20.0);
    EXPECT_GT(std::sqrt(signal / decoded_.size()), 2000.0) << "the music is too quiet";
}

TEST_F(Music, JoinsItsEndToItsStartWithoutAClickOrAGap) {
    const size_t frames = decoded_.size() / 2;
    // Within 10 ms of the loop point, where the music has faded to its rest,
    // neighbouring samples step far less than they do in the music.
    const auto step = [&](size_t frame, int channel) {
        const size_t next = (frame + 1) % frames;
        return std::abs(decoded_[next * 2 + channel] - decoded_[frame * 2 + channel]);
    };
    int largestStep = 0, largestStepAtJoin = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            largestStep = std::max(largestStep, step(frame, channel));
            if (frame >= frames - 441 || frame < 441) largestStepAtJoin = std::max(largestStepAtJoin, step(frame, channel));
        }
    }
    EXPECT_LT(largestStepAtJoin, largestStep / 20) << largestStep;
    // The rest around the loop point is shorter than a sixteenth note.
    size_t quiet = 0, longestQuiet = 0;
    for (size_t k = 0; k < 8820; ++k) {
        const size_t frame = (frames - 4410 + k) % frames;
        const bool silent = std::abs(decoded_[frame * 2]) <= 300 && std::abs(decoded_[frame * 2 + 1]) <= 300;
        quiet = silent ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 6615u);
}

}  // namespace
