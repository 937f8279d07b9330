// Turns a raw Layer III stream into a complete RIFF/WAVE image in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::jingle {

constexpr size_t kWaveHeaderSize = 44;

struct ScanResult {
    size_t frames;      // frames in the run
    size_t runStart;    // byte position of the run's first frame
    size_t runLength;   // bytes of the run; 0 when no run was found
    int samplingFrequency;
    int channelMode;    // of the run's last frame; 3 is single channel
};

// Finds the run of consecutive MPEG-1 or MPEG-2 frame headers. Bytes before
// it are skipped; a lone header whose frame is not followed by another one
// is a false start and the search goes on after it.
ScanResult scanFrames(const uint8_t* stream, size_t length);

enum class ConvertStatus { ok, noFrames, decodeError, outOfMemory };

// Decodes the run that scanFrames finds into `image`: the 44-byte header
// followed by 16-bit PCM. Leading ID3v2 tags and trailing APE and ID3v1
// tags are left out of the scan, by their size fields. On failure `image`
// is left empty.
ConvertStatus convert(const uint8_t* stream, size_t length, std::vector<uint8_t>& image);

}  // namespace corvane::jingle
