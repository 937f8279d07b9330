#include "jingle/Convert.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/jingle/Support.h"

namespace corvane::jingle {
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
                                         WaveCase{"mpeg2_24k_8kbit.mp3", 1, 24000, 24, 1152}),
                         [](const testing::TestParamInfo<WaveCase>& info) {
                             const std::string file = info.param.file;
                             return test::caseName(file.substr(0, file.rfind('.')));
                         });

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

// Files as users have them: tagged by lame or by hand, and cut short.
std::vector<uint8_t> lameStream(const std::string& dir, const std::string& options) {
    const std::string wav = dir + "/signal.wav", mp3 = dir + "/signal.mp3";
    test::writeTestSignal(wav, 44100, 2, 2.0);
    if (test::run("lame -t --quiet -b 128 " + options + " " + wav + " " + mp3) != 0) return {};
    return readFile(mp3);
}

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// An ID3v2.4 tag, optionally with its footer; by default its body holds a
// Layer III header.
std::vector<uint8_t> id3v2Tag(bool footer) {
    std::vector<uint8_t> body = bytesOf("TXXX");
    const std::vector<uint8_t> value{0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 'x', 0x00, 0xFF, 0xFB, 0x90, 0x44, 0, 0, 0};
    body.insert(body.end(), value.begin(), value.end());
    const auto header = [&](const char* id) {
        return std::vector<uint8_t>{static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]),
                                    static_cast<uint8_t>(id[2]), 4, 0, static_cast<uint8_t>(footer ? 0x10 : 0),
                                    0, 0, 0, static_cast<uint8_t>(body.size())};
    };
    return concat({header("ID3"), body, footer ? header("3DI") : std::vector<uint8_t>{}});
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// An APE tag with header and footer and one item whose value looks like frame headers.
std::vector<uint8_t> apeTag() {
    std::vector<uint8_t> item;
    putLe32(item, 8);
    putLe32(item, 0);
    const auto key = bytesOf("Comment");
    item.insert(item.end(), key.begin(), key.end());
    item.insert(item.end(), {0, 0xFF, 0xFB, 0x90, 0x44, 0xFF, 0xFB, 0x90, 0x44});
    const auto frame = [&](uint32_t flags) {
        std::vector<uint8_t> f = bytesOf("APETAGEX");
        putLe32(f, 2000);
        putLe32(f, static_cast<uint32_t>(item.size() + 32));
        putLe32(f, 1);
        putLe32(f, flags);
        f.insert(f.end(), 8, 0);
        return f;
    };
    return concat({frame(0xA0000000u), item, frame(0x80000000u)});
}

std::vector<uint8_t> id3v1Tag() {
    std::vector<uint8_t> tag = bytesOf("TAGA title");
    tag.resize(127, 0);
    tag.push_back(0xFF);
    return tag;
}

struct TaggedCase {
    const char* name;
    const char* lameOptions;     // the tags lame writes
    std::vector<uint8_t> front;  // tags added by hand
    std::vector<uint8_t> back;
    size_t cutFromTheEnd;  // bytes of the last frame missing before the tags at the end
};

std::ostream& operator<<(std::ostream& out, const TaggedCase& c) { return out << c.name; }

class ConvertTagged : public testing::TestWithParam<TaggedCase> {};

TEST_P(ConvertTagged, GivesTheSamplesOfTheUntaggedStream) {
    if (!test::toolAvailable("lame")) GTEST_SKIP() << "lame is not installed";
    const TaggedCase& c = GetParam();
    const std::string dir = test::scratchDirectory();
    auto plain = lameStream(dir, "");
    auto tagged = lameStream(dir, c.lameOptions);
    ASSERT_FALSE(plain.empty() || tagged.empty());
    ASSERT_EQ(tagged.size() == plain.size(), c.lameOptions[0] == '\0') << "lame should have added tags";
    plain.resize(plain.size() - c.cutFromTheEnd);
    tagged.resize(tagged.size() - c.cutFromTheEnd);
    tagged = concat({c.front, tagged, c.back});
    std::vector<uint8_t> expected, image;
    ASSERT_EQ(convert(plain.data(), plain.size(), expected), ConvertStatus::ok);
    ASSERT_EQ(convert(tagged.data(), tagged.size(), image), ConvertStatus::ok);
    EXPECT_EQ(image.size(), expected.size());
    EXPECT_TRUE(image == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, ConvertTagged,
    testing::Values(TaggedCase{"Id3v2WithAUtf16Title", "--add-id3v2 --tt 'A title' --ta Someone", {}, {}, 0},
                    TaggedCase{"Id3v1", "--id3v1-only --tt 'A title'", {}, {}, 0},
                    TaggedCase{"Id3v24WithAFooter", "", id3v2Tag(true), {}, 0},
                    TaggedCase{"TwoId3v2Tags", "", concat({id3v2Tag(false), id3v2Tag(true)}), {}, 0},
                    TaggedCase{"ApeAndId3v1", "", {}, concat({apeTag(), id3v1Tag()}), 0},
                    // The cut frame must end the run, not take the tag's bytes in.
                    TaggedCase{"Id3v1AfterACutFrame", "", {}, id3v1Tag(), 100},
                    TaggedCase{"ApeAfterACutFrame", "", {}, apeTag(), 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertTagged, TagClaimingMoreThanTheFileIsScannedByteByByte) {
    const auto stream = readFile(fixture("mono_48k.mp3"));
    std::vector<uint8_t> tag = id3v2Tag(false);
    std::fill(tag.begin() + 6, tag.begin() + 10, 0x7F);  // a size far past the end
    tag.resize(tag.size() - 8);                          // and no header in its body
    std::vector<uint8_t> image, plain;
    const auto input = concat({tag, stream});
    ASSERT_EQ(convert(input.data(), input.size(), image), ConvertStatus::ok);
    ASSERT_EQ(convert(stream.data(), stream.size(), plain), ConvertStatus::ok);
    EXPECT_TRUE(image == plain);
}

// A stream cut at the front: frames whose main data began before the cut
// play as silence, and once the reservoir holds what a frame needs, the
// samples are those of the whole stream.
struct FrontCut {
    const char* lameOptions;
    size_t cut;
};

std::ostream& operator<<(std::ostream& out, const FrontCut& c) {
    return out << "'" << c.lameOptions << "' cut at " << c.cut;
}

class ConvertCutAtTheFront : public testing::TestWithParam<FrontCut> {};

TEST_P(ConvertCutAtTheFront, MatchesTheWholeStreamOnceTheReservoirIsComplete) {
    if (!test::toolAvailable("lame")) GTEST_SKIP() << "lame is not installed";
    const std::string dir = test::scratchDirectory();
    const auto stream = lameStream(dir, GetParam().lameOptions);
    ASSERT_GT(stream.size(), GetParam().cut);
    const std::vector<uint8_t> cut(stream.begin() + static_cast<ptrdiff_t>(GetParam().cut), stream.end());
    std::vector<uint8_t> whole, image;
    ASSERT_EQ(convert(stream.data(), stream.size(), whole), ConvertStatus::ok);
    ASSERT_EQ(convert(cut.data(), cut.size(), image), ConvertStatus::ok);
    const auto mine = test::samples(image, kWaveHeaderSize);
    auto theirs = test::samples(whole, kWaveHeaderSize);
    ASSERT_LT(mine.size(), theirs.size());
    ASSERT_EQ(mine.size() % 2304, 0u);
    // Both runs end with the stream's last frame.
    theirs.erase(theirs.begin(), theirs.end() - static_cast<ptrdiff_t>(mine.size()));
    size_t silent = 0;
    while (silent < mine.size() && std::all_of(mine.begin() + silent, mine.begin() + silent + 2304,
                                               [](int16_t x) { return x == 0; }))
        silent += 2304;
    EXPECT_LE(silent, 2u * 2304) << "a reservoir spans at most 511 bytes";
    // The first frame that decodes starts from an empty overlap and synthesis history.
    const size_t from = silent + 2304;
    ASSERT_LT(from, mine.size());
    const test::Difference d = test::compare(std::vector<int16_t>(mine.begin() + from, mine.end()),
                                             std::vector<int16_t>(theirs.begin() + from, theirs.end()));
    EXPECT_LE(d.max, 1) << d.fraction * 100 << "% of " << d.length << " samples differ";

    // mpg123 on the cut stream agrees at the same places.
    if (!test::toolAvailable("mpg123")) return;
    test::writeFile(dir + "/cut.mp3", cut);
    ASSERT_EQ(test::run("mpg123 -q -s -e s16 --no-gapless " + dir + "/cut.mp3 > " + dir + "/cut.raw"), 0);
    auto reference = test::samples(test::readFile(dir + "/cut.raw"));
    ASSERT_GE(reference.size(), mine.size());
    reference.erase(reference.begin(), reference.end() - static_cast<ptrdiff_t>(mine.size()));
    const test::Difference m = test::compare(std::vector<int16_t>(mine.begin() + from, mine.end()),
                                             std::vector<int16_t>(reference.begin() + from, reference.end()));
    EXPECT_LE(m.max, 1) << "against mpg123: " << m.fraction * 100 << "% of " << m.length << " samples differ";
}

INSTANTIATE_TEST_SUITE_P(Cuts, ConvertCutAtTheFront,
                         testing::Values(FrontCut{"", 1000}, FrontCut{"", 3000}, FrontCut{"", 7777},
                                         FrontCut{"-V 2", 2500}, FrontCut{"-m m -b 64", 1500}),
                         [](const testing::TestParamInfo<FrontCut>& info) {
                             return test::caseName(std::string(info.param.lameOptions) + " cut " +
                                                   std::to_string(info.param.cut));
                         });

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
                                         OddHeader{"bit-rate index 14, frame past the end", 14, 2, 0}),
                         [](const testing::TestParamInfo<OddHeader>& info) { return test::caseName(info.param.what); });

TEST(Scan, FrameThatRunsPastTheEndIsNotCounted) {
    const auto stream = readFile(fixture("mono_48k.mp3"));
    const auto cut = std::vector<uint8_t>(stream.begin(), stream.end() - 100);
    const ScanResult scan = scanFrames(cut.data(), cut.size());
    EXPECT_EQ(scan.frames, stream.size() / 192 - 1);
    EXPECT_EQ(scan.runLength, (stream.size() / 192 - 1) * 192);
}

}  // namespace
}  // namespace corvane::jingle
