#include "jingle/convert.h"

#include <gtest/gtest.h>

#include "support.h"

namespace jingle {
namespace {

using test::fixture;
using test::readFile;
using test::syntheticFrame;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
unsigned le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct WaveCase {
    const char* file;
    unsigned channels;
    uint32_t frequency;
    size_t frameLength;  // 0 for streams with padded frames
    size_t bytesPerFrame;
};

std::ostream& operator<<(std::ostream& out, const WaveCase& w) { return out << w.file; }

class ConvertWave : public testing::TestWithParam<WaveCase> {};

TEST_P(ConvertWave, HeaderDescribesTheDecodedFrames) {
    const WaveCase& c = GetParam();
    const auto stream = readFile(fixture(c.file));
    std::vector<uint8_t> image;
    ASSERT_EQ(convert(stream.data(), stream.size(), image), ConvertStatus::ok);
    const ScanResult scan = scanFrames(stream.data(), stream.size());
    EXPECT_EQ(scan.runStart, 0u);
    EXPECT_EQ(scan.runLength, stream.size());
    if (c.frameLength) {
        EXPECT_EQ(scan.frames, stream.size() / c.frameLength);
    }
    const size_t pcm = scan.frames * c.bytesPerFrame;
    ASSERT_EQ(image.size(), kWaveHeaderSize + pcm);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
    EXPECT_EQ(le32(image, 4), 36 + pcm);
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(image, 16), 16u);
    EXPECT_EQ(le16(image, 20), 1u);
    EXPECT_EQ(le16(image, 22), c.channels);
    EXPECT_EQ(le32(image, 24), c.frequency);
    EXPECT_EQ(le32(image, 28), c.frequency * 2 * c.channels);
    EXPECT_EQ(le16(image, 32), 2 * c.channels);
    EXPECT_EQ(le16(image, 34), 16u);
    EXPECT_EQ(std::string(image.begin() + 36, image.begin() + 40), "data");
    EXPECT_EQ(le32(image, 40), pcm);
    // The same samples as the decoder gives frame by frame.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + kWaveHeaderSize, image.end()), test::decodeWhole(stream));
}

INSTANTIATE_TEST_SUITE_P(Streams, ConvertWave,
                         testing::Values(WaveCase{"stereo_44k.mp3", 2, 44100, 0, 4608},
                                         WaveCase{"mono_48k.mp3", 1, 48000, 192, 2304},
                                         WaveCase{"mpeg2_22k_stereo.mp3", 2, 22050, 0, 2304},
                                         // 24-byte frames: several end in one 32-byte piece.
                                         WaveCase{"mpeg2_24k_8kbit.mp3", 1, 24000, 24, 1152}));

TEST(Convert, SkipsBytesBeforeTheFirstFrameAndAfterTheLast) {
    const auto stream = readFile(fixture("mono_48k.mp3"));
    std::vector<uint8_t> tag(333, 0x41);
    tag[100] = 0xFF;  // a sync byte with no header behind it
    const auto padded = concat({tag, stream, std::vector<uint8_t>(50, 0)});
    const ScanResult scan = scanFrames(padded.data(), padded.size());
    EXPECT_EQ(scan.runStart, tag.size());
    EXPECT_EQ(scan.runLength, stream.size());
    std::vector<uint8_t> image, plain;
    ASSERT_EQ(convert(padded.data(), padded.size(), image), ConvertStatus::ok);
    ASSERT_EQ(convert(stream.data(), stream.size(), plain), ConvertStatus::ok);
    EXPECT_EQ(image, plain);
}

TEST(Convert, LoneFrameIsAFalseStart) {
    const auto stream = readFile(fixture("mono_48k.mp3"));
    // One 192-byte frame, junk, then the real run.
    const auto lone = syntheticFrame(true, 5, 1, 0, 3, 192);
    const auto input = concat({lone, std::vector<uint8_t>(40, 0), stream});
    const ScanResult scan = scanFrames(input.data(), input.size());
    EXPECT_EQ(scan.runStart, 192u + 40u);
    EXPECT_EQ(scan.runLength, stream.size());
    EXPECT_EQ(scan.frames, stream.size() / 192);
    std::vector<uint8_t> image;
    ASSERT_EQ(convert(input.data(), input.size(), image), ConvertStatus::ok);
    EXPECT_EQ(le32(image, 40), scan.frames * 2304);
    EXPECT_EQ(image.size(), kWaveHeaderSize + scan.frames * 2304);
}

TEST(Convert, StreamsWithoutARunOfFramesFail) {
    std::vector<uint8_t> image{1, 2, 3};
    const std::vector<uint8_t> junk(5000, 0x55);
    EXPECT_EQ(convert(junk.data(), junk.size(), image), ConvertStatus::noFrames);
    EXPECT_TRUE(image.empty());
    const auto lone = syntheticFrame(true, 5, 1, 0, 3, 192);
    EXPECT_EQ(convert(lone.data(), lone.size(), image), ConvertStatus::noFrames);
    EXPECT_EQ(convert(nullptr, 0, image), ConvertStatus::noFrames);
    // 2.5 headers are not recognised.
    const auto stream25 = readFile(fixture("mpeg25_8k.mp3"));
    EXPECT_EQ(convert(stream25.data(), stream25.size(), image), ConvertStatus::noFrames);
}

TEST(Convert, UndecodableRunFails) {
    // A run of Layer II headers (160 kbit/s, 44.1 kHz: 522 bytes) is found
    // but does not decode.
    const auto frame = syntheticFrame(true, 9, 0, 0, 0, 522, 2);
    const auto input = concat({frame, frame, frame});
    EXPECT_EQ(scanFrames(input.data(), input.size()).frames, 3u);
    std::vector<uint8_t> image;
    EXPECT_EQ(convert(input.data(), input.size(), image), ConvertStatus::decodeError);
    EXPECT_TRUE(image.empty());
}

// Headers whose fields make no sense must not stall the scan or carry it
// past the end of the stream.
struct OddHeader {
    const char* what;
    int bitrateIndex;
    int samplingIndex;
    int padding;
};

std::ostream& operator<<(std::ostream& out, const OddHeader& h) { return out << h.what; }

class ScanOddHeader : public testing::TestWithParam<OddHeader> {};

TEST_P(ScanOddHeader, EndsTheRunInsideTheStream) {
    const OddHeader& h = GetParam();
    const auto stream = readFile(fixture("mono_48k.mp3"));
    // A run, then the odd header, then more bytes.
    const auto odd = syntheticFrame(true, h.bitrateIndex, h.samplingIndex, h.padding, 0, 64);
    const auto input = concat({stream, odd, std::vector<uint8_t>(300, 0)});
    const ScanResult scan = scanFrames(input.data(), input.size());
    EXPECT_EQ(scan.runStart, 0u) << h.what;
    EXPECT_EQ(scan.runLength, stream.size()) << h.what;
    EXPECT_EQ(scan.frames, stream.size() / 192) << h.what;
    // The odd header alone, repeated: no run, and the walk ends.
    std::vector<uint8_t> only;
    for (int i = 0; i < 50; ++i) only.insert(only.end(), odd.begin(), odd.end());
    const ScanResult alone = scanFrames(only.data(), only.size());
    EXPECT_LE(alone.runStart + alone.runLength, only.size()) << h.what;
}

INSTANTIATE_TEST_SUITE_P(Headers, ScanOddHeader,
                         testing::Values(OddHeader{"bit-rate index 0, no padding", 0, 1, 0},
                                         OddHeader{"bit-rate index 0, padding", 0, 1, 1},
                                         OddHeader{"bit-rate index 15", 15, 1, 0},
                                         OddHeader{"bit-rate index 14, frame past the end", 14, 2, 0}));

TEST(Scan, FrameThatRunsPastTheEndIsNotCounted) {
    const auto stream = readFile(fixture("mono_48k.mp3"));
    const auto cut = std::vector<uint8_t>(stream.begin(), stream.end() - 100);
    const ScanResult scan = scanFrames(cut.data(), cut.size());
    EXPECT_EQ(scan.frames, stream.size() / 192 - 1);
    EXPECT_EQ(scan.runLength, (stream.size() / 192 - 1) * 192);
}

}  // namespace
}  // namespace jingle
