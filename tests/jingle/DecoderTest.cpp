#include "jingle/Decoder.h"

#include "jingle/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/jingle/Support.h"

namespace corvane::jingle {
namespace {

using test::fixture;
using test::readFile;

// The fixtures are constant bit rate without padding where noted, so frame
// lengths follow from the header: 144 * kbit/s / kHz (MPEG-1), half that for
// MPEG-2.
struct DecoderSession {
    Decoder decoder{};
    DecoderSession() { start(decoder); }
    ~DecoderSession() { end(decoder); }
    int feed(const uint8_t* data, size_t length, size_t capacity = kMinOutputCapacity) {
        out.assign(capacity, 0);
        return decode(decoder, data, length, out.data(), capacity, &produced);
    }
    std::vector<uint8_t> out;
    size_t produced = 0;
};

TEST(Decoder, RefusesOutputBuffersBelowOneStereoFrame) {
    const auto stream = readFile(fixture("stereo_44k.mp3"));
    DecoderSession s;
    EXPECT_EQ(s.feed(stream.data(), stream.size(), kMinOutputCapacity - 1), -1);
    EXPECT_EQ(s.decoder.queuedBytes, 0u);
    EXPECT_EQ(s.feed(stream.data(), stream.size(), kMinOutputCapacity), 0);
    EXPECT_EQ(s.produced, 4608u);
}

TEST(Decoder, PieceCompletingAFrameDecodesItAndKeepsTheRest) {
    // 48 kHz, 64 kbit/s, no padding: 192-byte frames.
    const auto stream = readFile(fixture("mono_48k.mp3"));
    ASSERT_EQ(stream.size() % 192, 0u);
    DecoderSession s;
    EXPECT_EQ(s.feed(stream.data(), 3), 1);      // header not complete
    EXPECT_EQ(s.feed(stream.data() + 3, 188), 1);  // one byte short
    EXPECT_EQ(s.feed(stream.data() + 191, 11), 0);
    EXPECT_EQ(s.produced, 2304u);  // 1152 mono samples
    EXPECT_EQ(s.decoder.queuedBytes, 10u);
    EXPECT_EQ(s.feed(stream.data() + 202, 192 - 10), 0);
    EXPECT_EQ(s.decoder.queuedBytes, 0u);
}

// Frame counts: fixed-length fixtures divide evenly; the others are walked
// header by header.
struct FrameSize {
    const char* file;
    size_t frameLength;  // 0: count the frames with scanFrames
    size_t bytesPerFrame;
};

std::ostream& operator<<(std::ostream& out, const FrameSize& f) { return out << f.file; }

class DecoderFrameSize : public testing::TestWithParam<FrameSize> {};

TEST_P(DecoderFrameSize, EveryFrameYieldsItsSamples) {
    const auto stream = readFile(fixture(GetParam().file));
    const size_t frames = GetParam().frameLength ? stream.size() / GetParam().frameLength
                                                 : scanFrames(stream.data(), stream.size()).frames;
    int result = 0;
    const auto pcm = test::decodeWhole(stream, &result);
    EXPECT_EQ(result, 1);  // ran out of input, no error
    EXPECT_EQ(pcm.size(), frames * GetParam().bytesPerFrame);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecoderFrameSize,
                         testing::Values(FrameSize{"stereo_44k.mp3", 0, 4608},
                                         FrameSize{"mono_48k.mp3", 192, 2304},
                                         FrameSize{"mpeg2_22k_stereo.mp3", 0, 2304},
                                         FrameSize{"mpeg2_24k_8kbit.mp3", 24, 1152},
                                         FrameSize{"mpeg25_8k.mp3", 144, 1152}),
                         [](const testing::TestParamInfo<FrameSize>& info) {
                             const std::string file = info.param.file;
                             return test::caseName(file.substr(0, file.rfind('.')));
                         });

struct BadHeader {
    const char* what;
    uint8_t bytes[4];
};

std::ostream& operator<<(std::ostream& out, const BadHeader& h) { return out << h.what; }

class DecoderBadHeader : public testing::TestWithParam<BadHeader> {};

TEST_P(DecoderBadHeader, FailsTheCall) {
    std::vector<uint8_t> frame(2000, 0);
    std::copy(GetParam().bytes, GetParam().bytes + 4, frame.begin());
    DecoderSession s;
    EXPECT_EQ(s.feed(frame.data(), frame.size()), -1) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DecoderBadHeader,
    testing::Values(BadHeader{"free format (bit-rate index 0)", {0xFF, 0xFB, 0x00, 0xC0}},
                    BadHeader{"bit-rate index 15", {0xFF, 0xFB, 0xF0, 0xC0}},
                    BadHeader{"sampling index 3", {0xFF, 0xFB, 0x9C, 0xC0}},
                    BadHeader{"layer II", {0xFF, 0xFD, 0x90, 0xC0}},
                    BadHeader{"layer I", {0xFF, 0xFF, 0x90, 0xC0}},
                    BadHeader{"reserved layer", {0xFF, 0xF9, 0x90, 0xC0}},
                    BadHeader{"reserved version", {0xFF, 0xEB, 0x90, 0xC0}},
                    BadHeader{"no sync", {0xFF, 0x7B, 0x90, 0xC0}}),
    [](const testing::TestParamInfo<BadHeader>& info) { return test::caseName(info.param.what); });

TEST(Decoder, MainDataBeforeTheFirstDecodedFramePlayAsSilence) {
    // The second frame of a stream takes main data from the first; started
    // there, the decoder has not seen them.
    const auto stream = readFile(fixture("mono_48k.mp3"));
    ASSERT_NE(stream[192 + 4], 0) << "fixture's second frame should use the reservoir";
    DecoderSession s;
    ASSERT_EQ(s.feed(stream.data() + 192, 192), 0);
    EXPECT_EQ(s.produced, 2304u);
    EXPECT_EQ(std::count(s.out.begin(), s.out.begin() + 2304, 0), 2304);
    // The frames after it decode, and sound.
    bool sound = false;
    for (size_t at = 384; at < stream.size(); at += 192) {
        ASSERT_EQ(s.feed(stream.data() + at, 192), 0) << "frame at " << at;
        EXPECT_EQ(s.produced, 2304u);
        sound = sound || std::count(s.out.begin(), s.out.begin() + 2304, 0) < 2304;
    }
    EXPECT_TRUE(sound);
}

// Corrupt streams: whatever the bytes, the decoder answers and stays inside
// its buffers (the sanitizer builds check the latter).
TEST(Decoder, SurvivesCorruptedStreams) {
    const auto original = readFile(fixture("stereo_44k.mp3"));
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        auto stream = original;
        const int flips = 1 + round % 40;
        for (int i = 0; i < flips; ++i) {
            stream[random() % stream.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        DecoderSession s;
        size_t at = 0;
        int calls = 0;
        while (at < stream.size() && calls < 10000) {
            const size_t n = std::min<size_t>(1 + random() % 700, stream.size() - at);
            const int r = s.feed(stream.data() + at, n);
            at += n;
            ++calls;
            ASSERT_TRUE(r == -1 || r == 0 || r == 1);
            if (r == 0) {
                ASSERT_LE(s.produced, kMinOutputCapacity);
            }
        }
    }
}

}  // namespace
}  // namespace corvane::jingle
