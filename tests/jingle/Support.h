// Helpers shared by the jingle tests: files, external tools, test material
// and sample comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"

namespace corvane::jingle::test {

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string fixture(const std::string& name);

// A fresh directory for one test's files.
std::string scratchDirectory();

bool toolAvailable(const char* tool);
// Runs a shell command; returns its exit status.
int run(const std::string& command);

// Writes a 16-bit wave file of tones with a percussive attack every half
// second (a noise burst), so that encoders switch to short blocks.
void writeTestSignal(const std::string& path, int rate, int channels, double seconds);

using corvane::test::caseName;

std::vector<int16_t> samples(const std::vector<uint8_t>& bytes, size_t offset = 0);

struct Difference {
    int max;
    double rms;
    double fraction;  // of samples that differ at all
    size_t length;    // samples compared
};
Difference compare(const std::vector<int16_t>& a, const std::vector<int16_t>& b);

// Feeds a whole stream to the decoder in one piece, from its first frame
// sync on, and collects the PCM of every frame. `result` is the decoder's
// last answer.
std::vector<uint8_t> decodeWhole(const std::vector<uint8_t>& stream, int* result = nullptr);

// Bytes of a frame header with the given fields (MPEG-1 or -2 Layer III
// unless `layerBits` says otherwise), followed by zeros up to `length`.
std::vector<uint8_t> syntheticFrame(bool mpeg1, int bitrateIndex, int samplingIndex, int padding,
                                    int channelMode, size_t length, int layerBits = 1);

}  // namespace corvane::jingle::test
