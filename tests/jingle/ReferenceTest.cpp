// The decoder against Debian's mpg123 (and ffmpeg as a second opinion) on
// streams that lame makes from test material with sharp attacks.
#include <gtest/gtest.h>

#include <iostream>

#include "jingle/Convert.h"
#include "jingle/Decoder.h"
#include "tests/jingle/StreamWriter.h"
#include "tests/jingle/Support.h"

namespace corvane::jingle {
namespace {

enum class Edit {
    none,
    // Turn on intensity stereo in every joint-stereo frame. In MPEG-1 this
    // leaves the bit-stream syntax alone: the right channel's scale factors
    // above its last nonzero line become intensity positions.
    intensity,
    // Mark every short granule of a mono MPEG-1 stream as mixed.
    mixed,
};

enum class Reference { mpg123, ffmpeg };

struct Stream {
    const char* name;
    int rate;
    int channels;
    const char* lameOptions;
    Edit edit;
    Reference reference;
};

std::ostream& operator<<(std::ostream& out, const Stream& s) { return out << s.name; }

struct FrameWalk {
    size_t offset;
    size_t length;
    bool mpeg1;
    bool lsf;
    int channels;
    bool crc;
};

// Frame headers of a Layer III stream, 2.5 extension included.
std::vector<FrameWalk> walkFrames(const std::vector<uint8_t>& s) {
    static const int rates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    static const int kbits[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
                                     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
    std::vector<FrameWalk> frames;
    size_t at = 0;
    while (at + 4 <= s.size() && s[at] == 0xFF && (s[at + 1] & 0xE6) == 0xE2) {
        const int version = (s[at + 1] >> 3) & 3;
        const bool mpeg1 = version == 3;
        const int rate = rates[version == 0 ? 0 : version - 1][(s[at + 2] >> 2) & 3];
        const int bitrate = kbits[mpeg1][s[at + 2] >> 4];
        FrameWalk f{at, static_cast<size_t>((mpeg1 ? 144000 : 72000) * bitrate / rate + ((s[at + 2] >> 1) & 1)),
                    mpeg1, !mpeg1, (s[at + 3] >> 6) == 3 ? 1 : 2, (s[at + 1] & 1) == 0};
        frames.push_back(f);
        at += f.length;
    }
    return frames;
}

struct BitCursor {
    const std::vector<uint8_t>& bytes;
    size_t bit;
    int get(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++bit) v = v << 1 | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1u);
        return static_cast<int>(v);
    }
    void skip(int n) { bit += static_cast<size_t>(n); }
};

// The side information of one granule and channel, as far as these tests
// read it.
struct GranuleSide {
    int bigValues;
    int blockType;          // 0 for a granule without window switching
    bool mixed;
    int regionEnds[2];      // bands where regions 0 and 1 end (long blocks)
    size_t mixedFlagBit;    // bit position of the mixed flag in the stream
};

template <typename Visit>
void forEachGranule(const std::vector<uint8_t>& s, Visit visit) {
    for (const FrameWalk& f : walkFrames(s)) {
        BitCursor c{s, (f.offset + 4 + (f.crc ? 2 : 0)) * 8};
        c.skip(f.lsf ? 8 + f.channels : 9 + (f.channels == 1 ? 5 : 3) + 4 * f.channels);
        for (int gr = 0; gr < (f.lsf ? 1 : 2); ++gr) {
            for (int ch = 0; ch < f.channels; ++ch) {
                GranuleSide g{};
                c.skip(12);
                g.bigValues = c.get(9);
                c.skip(8 + (f.lsf ? 9 : 4));
                if (c.get(1)) {
                    g.blockType = c.get(2);
                    g.mixedFlagBit = c.bit;
                    g.mixed = c.get(1) != 0;
                    c.skip(10 + 9);
                } else {
                    c.skip(15);
                    const int region0 = c.get(4);
                    const int region1 = c.get(3);
                    g.regionEnds[0] = region0 + 1;
                    g.regionEnds[1] = region0 + region1 + 2;
                }
                c.skip(f.lsf ? 2 : 3);
                visit(g);
            }
        }
    }
}

struct BlockCount {
    int longBlocks = 0, start = 0, shortBlocks = 0, stop = 0, mixed = 0;
};

// Reads every granule's block type; with `markMixed`, sets the mixed flag of
// each short granule.
BlockCount blockTypes(std::vector<uint8_t>& s, bool markMixed) {
    BlockCount count;
    forEachGranule(s, [&](const GranuleSide& g) {
        if (g.blockType == 2 && markMixed) {
            s[g.mixedFlagBit >> 3] |= static_cast<uint8_t>(0x80 >> (g.mixedFlagBit & 7));
        }
        if (g.mixed) ++count.mixed;
        switch (g.blockType) {
        case 0: ++count.longBlocks; break;
        case 1: ++count.start; break;
        case 2: ++count.shortBlocks; break;
        default: ++count.stop; break;
        }
    });
    return count;
}

int setIntensity(std::vector<uint8_t>& s) {
    int changed = 0;
    for (const FrameWalk& f : walkFrames(s)) {
        if ((s[f.offset + 3] >> 6) != 1) continue;
        s[f.offset + 3] |= 0x10;
        ++changed;
    }
    return changed;
}

std::vector<uint8_t> referenceDecode(Reference reference, const std::string& dir, const std::string& stream) {
    const std::string out = dir + "/reference.raw";
    const std::string command =
        reference == Reference::mpg123
            ? "mpg123 -q -s -e s16 --no-gapless " + stream + " > " + out
            : "ffmpeg -v error -flags2 +skip_manual -i " + stream + " -f s16le -c:a pcm_s16le -y " + out;
    if (test::run(command) != 0) return {};
    return test::readFile(out);
}

class AgainstReference : public testing::TestWithParam<Stream> {};

TEST_P(AgainstReference, SamplesMatchWithinOneStep) {
    const Stream& p = GetParam();
    const char* tool = p.reference == Reference::mpg123 ? "mpg123" : "ffmpeg";
    if (!test::toolAvailable("lame")) GTEST_SKIP() << "lame is not installed";
    if (!test::toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string dir = test::scratchDirectory();
    test::writeTestSignal(dir + "/in.wav", p.rate, p.channels, 4.0);
    // lame picks a lower rate for low bit rates unless told otherwise.
    const std::string resample = " --resample " + std::to_string(p.rate / 1000.0);
    ASSERT_EQ(test::run(std::string("lame -t --quiet ") + p.lameOptions + resample + " " + dir + "/in.wav " +
                        dir + "/stream.mp3"),
              0);
    auto stream = test::readFile(dir + "/stream.mp3");
    BlockCount blocks = blockTypes(stream, p.edit == Edit::mixed);
    if (p.edit == Edit::intensity) {
        ASSERT_GT(setIntensity(stream), 0);
    }
    if (p.edit != Edit::none) test::writeFile(dir + "/stream.mp3", stream);
    if (p.edit == Edit::mixed) blocks = blockTypes(stream, false);
    EXPECT_GT(blocks.shortBlocks, 0) << "the attacks should bring short blocks";
    if (p.edit == Edit::mixed) {
        EXPECT_EQ(blocks.mixed, blocks.shortBlocks);
    }

    std::vector<uint8_t> pcm;
    const bool extension25 = (stream[1] & 0x10) == 0;
    if (extension25) {
        int result = 0;
        pcm = test::decodeWhole(stream, &result);
        EXPECT_EQ(result, 1);
    } else {
        std::vector<uint8_t> image;
        ASSERT_EQ(convert(stream.data(), stream.size(), image), ConvertStatus::ok);
        pcm.assign(image.begin() + kWaveHeaderSize, image.end());
    }
    const auto reference = referenceDecode(p.reference, dir, dir + "/stream.mp3");
    ASSERT_FALSE(reference.empty());
    const auto mine = test::samples(pcm);
    const auto theirs = test::samples(reference);
    EXPECT_EQ(mine.size(), theirs.size());
    const test::Difference d = test::compare(mine, theirs);
    std::cout << "figures " << p.name << " vs " << tool << ": max " << d.max << " rms " << d.rms << " differing "
              << d.fraction * 100 << "% of " << d.length << " samples; blocks long " << blocks.longBlocks
              << " start " << blocks.start << " short " << blocks.shortBlocks << " stop " << blocks.stop
              << " mixed " << blocks.mixed << "\n";
    EXPECT_LE(d.max, 1);
    EXPECT_LE(d.rms, 0.1);
    if (p.reference == Reference::mpg123 && test::toolAvailable("ffmpeg")) {
        const auto second = test::samples(referenceDecode(Reference::ffmpeg, dir, dir + "/stream.mp3"));
        const test::Difference f = test::compare(second, theirs);
        std::cout << "figures " << p.name << " ffmpeg vs mpg123: max " << f.max << " rms " << f.rms
                  << " differing " << f.fraction * 100 << "%\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, AgainstReference,
    testing::Values(
        Stream{"mpeg1_44k_joint_128", 44100, 2, "-b 128", Edit::none, Reference::mpg123},
        Stream{"mpeg1_44k_joint_vbr", 44100, 2, "-V 2", Edit::none, Reference::mpg123},
        Stream{"mpeg1_44k_stereo_320", 44100, 2, "-m s -b 320", Edit::none, Reference::mpg123},
        Stream{"mpeg1_44k_joint_32", 44100, 2, "-b 32", Edit::none, Reference::mpg123},
        Stream{"mpeg1_44k_dual_160_crc", 44100, 2, "-m d -b 160 -p", Edit::none, Reference::mpg123},
        Stream{"mpeg1_48k_stereo_192", 48000, 2, "-m s -b 192", Edit::none, Reference::mpg123},
        Stream{"mpeg1_32k_mono_64", 32000, 1, "-m m -b 64", Edit::none, Reference::mpg123},
        Stream{"mpeg1_32k_joint_vbr", 32000, 2, "-V 6", Edit::none, Reference::mpg123},
        Stream{"mpeg2_22k_joint_64", 22050, 2, "-b 64", Edit::none, Reference::mpg123},
        Stream{"mpeg2_22k_joint_vbr", 22050, 2, "-V 4", Edit::none, Reference::mpg123},
        Stream{"mpeg2_24k_stereo_32_crc", 24000, 2, "-b 32 -p", Edit::none, Reference::mpg123},
        Stream{"mpeg2_24k_mono_32", 24000, 1, "-m m -b 32", Edit::none, Reference::mpg123},
        Stream{"mpeg2_24k_stereo_160", 24000, 2, "-m s -b 160", Edit::none, Reference::mpg123},
        Stream{"mpeg2_16k_dual_48", 16000, 2, "-m d -b 48", Edit::none, Reference::mpg123},
        Stream{"mpeg2_16k_mono_8", 16000, 1, "-m m -b 8", Edit::none, Reference::mpg123},
        Stream{"mpeg25_8k_mono_16", 8000, 1, "-m m -b 16", Edit::none, Reference::mpg123},
        Stream{"mpeg25_8k_joint_vbr", 8000, 2, "-V 7", Edit::none, Reference::mpg123},
        Stream{"mpeg25_11k_joint_32", 11025, 2, "-b 32", Edit::none, Reference::mpg123},
        Stream{"mpeg25_12k_stereo_64", 12000, 2, "-m s -b 64", Edit::none, Reference::mpg123},
        Stream{"mpeg1_44k_mono_mixed", 44100, 1, "-m m -b 96", Edit::mixed, Reference::mpg123},
        Stream{"mpeg1_44k_intensity_ms", 44100, 2, "-b 96", Edit::intensity, Reference::mpg123},
        // mpg123 departs from ffmpeg here by up to 6311 steps; the decoder
        // sides with ffmpeg.
        Stream{"mpeg1_44k_intensity", 44100, 2, "-b 128", Edit::intensity, Reference::ffmpeg}),
    [](const testing::TestParamInfo<Stream>& info) { return std::string(info.param.name); });

// A sweep from 5.5 to 7.5 kHz, 1.5 s at 24 kHz, through the top of the long
// band that ends on line 332 and on into the next:
//   sox -n -r 24000 -c 1 -b 16 sweep.wav synth 1.5 sine 5500-7500 vol 0.5
//   lame -t -m m -b 32 --resample 24 sweep.wav mpeg2_24k_sweep_32.mp3
// lame ends a Huffman region on that edge in many granules whose big values
// go past it, so an edge two lines off decodes the rest of those granules
// with the wrong tables.
TEST(BandEdge, SweepAcrossLine332MatchesMpg123WithinOneStep) {
    if (!test::toolAvailable("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
    const auto stream = test::readFile(test::fixture("mpeg2_24k_sweep_32.mp3"));
    int crossing = 0;
    forEachGranule(stream, [&](const GranuleSide& g) {
        const bool regionEndsOnTheEdge = g.regionEnds[0] == 18 || g.regionEnds[1] == 18;
        if (g.blockType == 0 && regionEndsOnTheEdge && 2 * g.bigValues > 332) ++crossing;
    });
    EXPECT_GE(crossing, 10) << "the stream should change tables on line 332 with big values above it";

    std::vector<uint8_t> image;
    ASSERT_EQ(convert(stream.data(), stream.size(), image), ConvertStatus::ok);
    const std::string dir = test::scratchDirectory();
    const auto mine = test::samples(image, kWaveHeaderSize);
    const auto theirs = test::samples(referenceDecode(Reference::mpg123, dir, test::fixture("mpeg2_24k_sweep_32.mp3")));
    EXPECT_EQ(mine.size(), theirs.size());
    const test::Difference d = test::compare(mine, theirs);
    std::cout << "figures mpeg2_24k_sweep_32 vs mpg123: max " << d.max << " rms " << d.rms << " differing "
              << d.fraction * 100 << "% of " << d.length << " samples; granules crossing the edge " << crossing
              << "\n";
    EXPECT_LE(d.max, 1);
    EXPECT_LE(d.rms, 0.1);
}

// MPEG-2 intensity stereo, from written streams: long blocks whose right
// channel is silent above a random band, with and without mid/side.
class WrittenIntensity : public testing::TestWithParam<bool> {};

TEST_P(WrittenIntensity, SamplesMatchMpg123WithinOneStep) {
    if (!test::toolAvailable("mpg123")) GTEST_SKIP() << "mpg123 is not installed";
    const std::string dir = test::scratchDirectory();
    const auto stream = test::writeIntensityStream(200, GetParam(), 11);
    test::writeFile(dir + "/stream.mp3", stream);
    std::vector<uint8_t> image;
    ASSERT_EQ(convert(stream.data(), stream.size(), image), ConvertStatus::ok);
    const auto mine = test::samples(image, kWaveHeaderSize);
    const auto theirs = test::samples(referenceDecode(Reference::mpg123, dir, dir + "/stream.mp3"));
    EXPECT_EQ(mine.size(), 200u * 576 * 2);
    EXPECT_EQ(mine.size(), theirs.size());
    const test::Difference d = test::compare(mine, theirs);
    std::cout << "figures mpeg2_22k_intensity" << (GetParam() ? "_ms" : "") << " vs mpg123: max " << d.max
              << " rms " << d.rms << " differing " << d.fraction * 100 << "%\n";
    EXPECT_LE(d.max, 1);
    EXPECT_LE(d.rms, 0.1);
}

INSTANTIATE_TEST_SUITE_P(MidSide, WrittenIntensity, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "with_mid_side" : "intensity_only");
});

}  // namespace
}  // namespace corvane::jingle
