// Reading and writing the WAV files the render tool takes and produces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace corvane::render {

// Stereo audio at one sample rate; a mono source fills both channels.
struct StereoAudio {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;  // of the file it was read from
    std::vector<float> left;
    std::vector<float> right;

    uint64_t frames() const { return left.size(); }
};

// The highest sample rate a WAV file can state for every frame the tools
// write, 8 bytes at most (stereo float): the byte rate is a 32-bit field.
constexpr uint32_t kMaxSampleRate = 0xFFFFFFFFu / 8;  // 536,870,911 Hz

// Whether `frames` frames at `sampleRate` may be read; false with a reason in
// error stops the reading before the samples are read or held.
using LengthCheck = std::function<bool(uint32_t sampleRate, uint64_t frames, std::string& error)>;

// Reads PCM 16/24/32-bit, IEEE float 32/64-bit and their EXTENSIBLE forms,
// mono or stereo, at rates up to kMaxSampleRate, from a file or from
// standard input ("-"). On failure returns false and a one-line reason in
// error.
bool readWav(const std::string& path, StereoAudio& audio, std::string& error, const LengthCheck& fits = {});

enum class SampleFormat { Float32, Int16, Int24 };

// Writes a stereo WAV file block by block: the header first, for a length
// known in advance, then the frames as they are rendered.
class WavWriter {
public:
    // Size of the whole file; more than 4 GiB cannot be described by a RIFF header.
    static uint64_t fileSize(SampleFormat format, uint64_t frames, uint16_t channels = 2);
    static bool fitsInRiff(SampleFormat format, uint64_t frames, uint16_t channels = 2);

    // The file stays owned by the caller. False on a write error, and before
    // writing anything for a length or rate the header cannot state. A mono
    // file takes the left channel of what write is given.
    bool begin(std::FILE* file, uint32_t sampleRate, SampleFormat format, uint64_t frames, uint16_t channels = 2);
    bool write(const float* left, const float* right, int32_t frames);
    // False on a write error or when fewer frames were written than announced.
    bool finish();

private:
    std::FILE* file_ = nullptr;
    SampleFormat format_ = SampleFormat::Float32;
    uint16_t channels_ = 2;
    uint64_t announced_ = 0;
    uint64_t written_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> bytes_;
};

}  // namespace corvane::render
