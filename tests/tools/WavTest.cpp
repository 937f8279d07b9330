#include "tools/Wav.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

#include "tests/tools/TestFiles.h"
#include "tests/tools/WavCases.h"

namespace corvane::render::test {
namespace {

constexpr uint16_t kPcm = 1, kFloat = 3;

struct ReadCase {
    const char* name;
    Bytes fmt;
    Bytes data;
    std::vector<float> left, right;
};

std::vector<ReadCase> readCases() {
    return {
        {"Pcm16Stereo", fmtBody(kPcm, 2, 44100, 16), pcmSamples({0, 32767, -32768, 16384}, 16),
         {0.0f, -1.0f}, {32767 / 32768.0f, 0.5f}},
        {"Pcm24Mono", fmtBody(kPcm, 1, 48000, 24), pcmSamples({-8388608, 4194304, 1}, 24),
         {-1.0f, 0.5f, 1 / 8388608.0f}, {-1.0f, 0.5f, 1 / 8388608.0f}},
        {"Pcm32Stereo", fmtBody(kPcm, 2, 96000, 32),
         pcmSamples({std::numeric_limits<int32_t>::min(), 1 << 30, -(1 << 29), 256}, 32),
         {-1.0f, -0.25f}, {0.5f, 256 / 2147483648.0f}},
        {"Float32Stereo", fmtBody(kFloat, 2, 44100, 32), floatSamples({0.25, -0.75, 1.5, -2.0}, 32),
         {0.25f, 1.5f}, {-0.75f, -2.0f}},
        {"Float64Mono", fmtBody(kFloat, 1, 22050, 64), floatSamples({0.1, -0.3}, 64),
         {0.1f, -0.3f}, {0.1f, -0.3f}},
        {"ExtensiblePcm24Stereo", extensibleFmtBody(kPcm, 2, 48000, 24, 24), pcmSamples({4194304, -4194304}, 24),
         {0.5f}, {-0.5f}},
        // 20 valid bits in a 24-bit container: the samples are left-justified.
        {"ExtensiblePcm20In24", extensibleFmtBody(kPcm, 1, 48000, 24, 20), pcmSamples({16 << 4}, 24),
         {256 / 8388608.0f}, {256 / 8388608.0f}},
        {"ExtensibleFloat32Mono", extensibleFmtBody(kFloat, 1, 44100, 32, 32), floatSamples({-0.125}, 32),
         {-0.125f}, {-0.125f}},
        {"ExtensibleFloat64Stereo", extensibleFmtBody(kFloat, 2, 44100, 64, 64), floatSamples({0.75, 1e-3}, 64),
         {0.75f}, {1e-3f}},
        // The highest rate whose stereo float output can state its byte rate.
        {"Float32StereoAtTheHighestRate", fmtBody(kFloat, 2, 536870911, 32), floatSamples({0.5, -0.5}, 32),
         {0.5f}, {-0.5f}},
    };
}

class ReadFormat : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadFormat, DecodesSamplesToStereoFloat) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.path("in.wav");
    const uint32_t rate = c.fmt[4] | c.fmt[5] << 8 | c.fmt[6] << 16 | uint32_t{c.fmt[7]} << 24;
    writeBytes(path, riffWave({{"fmt ", c.fmt}, {"data", c.data}}));
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(readWav(path, audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, rate);
    EXPECT_EQ(audio.left, c.left);
    EXPECT_EQ(audio.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(Wav, ReadFormat, testing::ValuesIn(readCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Chunk layouts that all hold the same two stereo 16-bit frames.
struct LayoutCase {
    const char* name;
    Bytes file;
};

std::vector<LayoutCase> layoutCases() {
    const Bytes fmt = fmtBody(kPcm, 2, 8000, 16);
    const Bytes data = pcmSamples({100, -100, 200, -200}, 16);
    Bytes partialFrameAtEnd = data;
    partialFrameAtEnd.push_back(7);
    Bytes lastChunkWithoutPad = riffWave({{"fmt ", fmt}, {"data", data}, {"note", Bytes{1, 2, 3}}});
    lastChunkWithoutPad.pop_back();
    return {
        {"OddChunkWithPadByteBeforeFmt", riffWave({{"LIST", Bytes{1, 2, 3}}, {"fmt ", fmt}, {"data", data}})},
        {"UnknownChunksBetween", riffWave({{"fmt ", fmt}, {"fact", Bytes(4, 0)}, {"junk", Bytes(9, 0xAA)},
                                           {"data", data}})},
        {"DataBeforeFmt", riffWave({{"data", data}, {"fmt ", fmt}})},
        {"LongerFmtChunk", riffWave({{"fmt ", [&] { Bytes f = fmt; f.insert(f.end(), {0, 0}); return f; }()},
                                     {"data", data}})},
        {"UnknownDataSizeRunsToEnd", riffWave({{"fmt ", fmt}, {"data", data, 0xFFFFFFFF}}, 0xFFFFFFFF)},
        {"UnknownDataSizeDropsPartialFrame",
         riffWave({{"fmt ", fmt}, {"data", partialFrameAtEnd, 0xFFFFFFFF}}, 0xFFFFFFFF)},
        {"RiffSizeTooSmall", riffWave({{"fmt ", fmt}, {"data", data}}, 20)},
        {"LastChunkWithoutPadByte", lastChunkWithoutPad},
    };
}

class ReadLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReadLayout, FindsTheSamples) {
    TempFolder folder;
    const std::string path = folder.path("in.wav");
    writeBytes(path, GetParam().file);
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(readWav(path, audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, 8000u);
    EXPECT_EQ(audio.left, (std::vector<float>{100 / 32768.0f, 200 / 32768.0f}));
    EXPECT_EQ(audio.right, (std::vector<float>{-100 / 32768.0f, -200 / 32768.0f}));
}

// A FIFO that a thread fills with `bytes`: the reader sees a stream, with
// no size and no way back.
class FedFifo {
public:
    FedFifo(const std::string& path, Bytes bytes) : path_(path) {
        std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early must not end the test
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        feeder_ = std::thread([path, bytes] {
            const int fd = open(path.c_str(), O_WRONLY);
            for (size_t done = 0; fd >= 0 && done < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            if (fd >= 0) close(fd);
        });
    }
    ~FedFifo() {
        // Unblocks a feeder whose reader never came.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        feeder_.join();
        if (fd >= 0) close(fd);
    }

private:
    std::string path_;
    std::thread feeder_;
};

TEST_P(ReadLayout, FindsTheSamplesInAStream) {
    TempFolder folder;
    const std::string path = folder.path("in.fifo");
    StereoAudio audio;
    std::string error;
    bool read = false;
    {
        FedFifo fifo(path, GetParam().file);
        read = readWav(path, audio, error);
    }
    if (std::string(GetParam().name) == "DataBeforeFmt") {
        EXPECT_FALSE(read);
        EXPECT_NE(error.find("no fmt chunk before the data chunk"), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(audio.sampleRate, 8000u);
    EXPECT_EQ(audio.left, (std::vector<float>{100 / 32768.0f, 200 / 32768.0f}));
    EXPECT_EQ(audio.right, (std::vector<float>{-100 / 32768.0f, -200 / 32768.0f}));
}

INSTANTIATE_TEST_SUITE_P(Wav, ReadLayout, testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadMalformed : public testing::TestWithParam<MalformedWav> {};

TEST_P(ReadMalformed, FailsWithReason) {
    TempFolder folder;
    const std::string path = folder.path("in.wav");
    if (GetParam().file) writeBytes(path, *GetParam().file);
    StereoAudio audio;
    std::string error;
    EXPECT_FALSE(readWav(path, audio, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

class ReadMalformedStream : public testing::TestWithParam<MalformedWav> {};

TEST_P(ReadMalformedStream, FailsWithTheSameReasonAsAFile) {
    TempFolder folder;
    const std::string path = folder.path("in.fifo");
    StereoAudio audio;
    std::string error;
    {
        FedFifo fifo(path, *GetParam().file);
        EXPECT_FALSE(readWav(path, audio, error));
    }
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The length check sees the frame count before any sample is held; in a
// stream whose data chunk runs to its end, as the samples arrive.
TEST(WavRead, LengthCheckStopsTheReading) {
    TempFolder folder;
    const Bytes known = riffWave({{"fmt ", fmtBody(kPcm, 1, 8000, 16)}, {"data", pcmSamples({1, 2, 3}, 16)}});
    const Bytes open = riffWave({{"fmt ", fmtBody(kPcm, 1, 8000, 16)}, {"data", Bytes(40000, 0), 0xFFFFFFFF}});
    std::vector<uint64_t> asked;
    const LengthCheck atMostTwo = [&](uint32_t rate, uint64_t frames, std::string& reason) {
        EXPECT_EQ(rate, 8000u);
        asked.push_back(frames);
        reason = "too long";
        return frames <= 2;
    };
    StereoAudio audio;
    std::string error;
    writeBytes(folder.path("known.wav"), known);
    EXPECT_FALSE(readWav(folder.path("known.wav"), audio, error, atMostTwo));
    EXPECT_EQ(error, "too long");
    EXPECT_EQ(asked, std::vector<uint64_t>{3});
    asked.clear();
    {
        FedFifo fifo(folder.path("open.fifo"), open);
        EXPECT_FALSE(readWav(folder.path("open.fifo"), audio, error, atMostTwo));
    }
    EXPECT_EQ(asked, std::vector<uint64_t>{16384}) << "checked after the first read";
}

INSTANTIATE_TEST_SUITE_P(Wav, ReadMalformed, testing::ValuesIn(malformedWavCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream always exists.
std::vector<MalformedWav> malformedStreamCases() {
    std::vector<MalformedWav> cases = malformedWavCases();
    cases.erase(std::remove_if(cases.begin(), cases.end(), [](const MalformedWav& c) { return !c.file; }), cases.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Wav, ReadMalformedStream, testing::ValuesIn(malformedStreamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

StereoAudio writeAndRead(SampleFormat format, const std::vector<float>& left, const std::vector<float>& right,
                         Bytes* bytes = nullptr) {
    TempFolder folder;
    const std::string path = folder.path("out.wav");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    WavWriter writer;
    EXPECT_TRUE(writer.begin(file, 48000, format, left.size()));
    // Two calls, as the renderer writes block by block.
    const int32_t half = static_cast<int32_t>(left.size() / 2);
    EXPECT_TRUE(writer.write(left.data(), right.data(), half));
    EXPECT_TRUE(writer.write(left.data() + half, right.data() + half, static_cast<int32_t>(left.size()) - half));
    EXPECT_TRUE(writer.finish());
    std::fclose(file);
    if (bytes) *bytes = readBytes(path);
    EXPECT_EQ(readBytes(path).size(), WavWriter::fileSize(format, left.size()));
    StereoAudio audio;
    std::string error;
    EXPECT_TRUE(readWav(path, audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, 48000u);
    return audio;
}

TEST(WavWrite, Float32KeepsEverySampleAndDeclaresItsLength) {
    const std::vector<float> left{0.0f, 1e-30f, -1.0f, 3.5f, 0.1f};
    const std::vector<float> right{1.0f, -0.5f, -7.25f, 1e-7f, -0.0f};
    Bytes bytes;
    const StereoAudio audio = writeAndRead(SampleFormat::Float32, left, right, &bytes);
    EXPECT_EQ(audio.left, left);
    EXPECT_EQ(audio.right, right);
    // IEEE float (tag 3) with an 18-byte fmt chunk and a fact chunk holding the frame count.
    ASSERT_GE(bytes.size(), 58u);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "fmt ");
    EXPECT_EQ(bytes[16], 18);
    EXPECT_EQ(bytes[20], 3);
    EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "fact");
    EXPECT_EQ(bytes[46], 5);
    EXPECT_EQ(std::string(bytes.begin() + 50, bytes.begin() + 54), "data");
}

// Integer output rounds to nearest, halves away from zero, and clips to the range.
struct IntegerCase {
    const char* name;
    SampleFormat format;
    double scale;
};

class WavWriteInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(WavWriteInteger, RoundsAndClips) {
    const double scale = GetParam().scale;
    const auto step = [&](double steps) { return static_cast<float>(steps / scale); };
    const std::vector<float> left{1.0f, -1.0f, 2.0f, -2.0f, step(0.5), step(-0.5), step(2.49)};
    const std::vector<float> right{step(3), step(-1.51), 0.0f, std::nanf(""), 0.5f, -0.25f, step(-2.49)};
    const std::vector<double> wantLeft{scale - 1, -scale, scale - 1, -scale, 1, -1, 2};
    const std::vector<double> wantRight{3, -2, 0, 0, scale / 2, -scale / 4, -2};
    const StereoAudio audio = writeAndRead(GetParam().format, left, right);
    ASSERT_EQ(audio.frames(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(audio.left[i], static_cast<float>(wantLeft[i] / scale)) << "left " << i;
        EXPECT_EQ(audio.right[i], static_cast<float>(wantRight[i] / scale)) << "right " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Wav, WavWriteInteger,
                         testing::Values(IntegerCase{"S16", SampleFormat::Int16, 32768.0},
                                         IntegerCase{"S24", SampleFormat::Int24, 8388608.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WavWrite, FinishFailsWhenFewerFramesThanAnnounced) {
    std::FILE* file = std::tmpfile();
    WavWriter writer;
    const float sample = 0.0f;
    ASSERT_TRUE(writer.begin(file, 44100, SampleFormat::Int16, 2));
    ASSERT_TRUE(writer.write(&sample, &sample, 1));
    EXPECT_FALSE(writer.finish());
    std::fclose(file);
}

TEST(WavWrite, RefusesLengthsBeyondTheRiffLimit) {
    // 4 GiB less the header holds this many 8-byte float frames and no more.
    const uint64_t most = (0xFFFFFFFFull + 8 - 58) / 8;
    EXPECT_TRUE(WavWriter::fitsInRiff(SampleFormat::Float32, most));
    EXPECT_FALSE(WavWriter::fitsInRiff(SampleFormat::Float32, most + 1));
}

// The byte rate, rate times frame bytes, is a 32-bit field: a header whose
// byte rate wraps contradicts its own rate, so nothing is written.
struct RateCase {
    const char* name;
    SampleFormat format;
    uint16_t channels;
    uint32_t rate;
    bool fits;
};

class WavWriteRate : public testing::TestWithParam<RateCase> {};

TEST_P(WavWriteRate, StatesTheByteRateOrWritesNothing) {
    const RateCase& c = GetParam();
    std::FILE* file = std::tmpfile();
    WavWriter writer;
    EXPECT_EQ(writer.begin(file, c.rate, c.format, 0, c.channels), c.fits);
    std::fflush(file);
    const long size = std::ftell(file);
    Bytes header(static_cast<size_t>(std::max(size, 0L)));
    std::rewind(file);
    EXPECT_EQ(std::fread(header.data(), 1, header.size(), file), header.size());
    std::fclose(file);
    if (!c.fits) {
        EXPECT_EQ(size, 0);
        return;
    }
    ASSERT_GE(header.size(), 34u);
    const auto le32 = [&](size_t at) {
        return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | uint32_t{header[at + 3]} << 24;
    };
    const uint32_t blockAlign = header[32] | header[33] << 8;
    EXPECT_EQ(le32(24), c.rate);
    EXPECT_EQ(uint64_t{le32(28)}, uint64_t{c.rate} * blockAlign);
}

INSTANTIATE_TEST_SUITE_P(
    Wav, WavWriteRate,
    testing::Values(RateCase{"StereoFloatAtTheHighest", SampleFormat::Float32, 2, kMaxSampleRate, true},
                    RateCase{"StereoFloatAboveTheHighest", SampleFormat::Float32, 2, kMaxSampleRate + 1, false},
                    RateCase{"MonoFloatAtTwiceTheHighest", SampleFormat::Float32, 1, 2 * kMaxSampleRate + 1, true},
                    RateCase{"MonoFloatAboveItsHighest", SampleFormat::Float32, 1, 2 * kMaxSampleRate + 2, false},
                    RateCase{"StereoS16AtItsHighest", SampleFormat::Int16, 2, 0xFFFFFFFFu / 4, true},
                    RateCase{"StereoS16AboveItsHighest", SampleFormat::Int16, 2, 0xFFFFFFFFu / 4 + 1, false},
                    RateCase{"StereoS24AtItsHighest", SampleFormat::Int24, 2, 0xFFFFFFFFu / 6, true},
                    RateCase{"StereoS24FourGigahertz", SampleFormat::Int24, 2, 4000000000u, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::render::test
