// Converts arbitrary bytes and checks that a produced image is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jingle/Convert.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const corvane::jingle::ScanResult scan = corvane::jingle::scanFrames(data, size);
    if (scan.runStart + scan.runLength > size) std::abort();
    std::vector<uint8_t> image;
    if (corvane::jingle::convert(data, size, image) != corvane::jingle::ConvertStatus::ok) {
        if (!image.empty()) std::abort();
        return 0;
    }
    if (image.size() < corvane::jingle::kWaveHeaderSize) std::abort();
    const uint32_t pcm = le32(image, 40);
    if (pcm != image.size() - corvane::jingle::kWaveHeaderSize || le32(image, 4) != 36 + pcm) std::abort();
    return 0;
}
