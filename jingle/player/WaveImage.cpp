#include "jingle/player/WaveImage.h"

#include <cstring>

#include "jingle/Convert.h"

namespace corvane::jingle {

namespace {

constexpr size_t kChunkHeader = 8;

uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool startsWithRiff(Bytes bytes) { return bytes.size >= kChunkHeader && std::memcmp(bytes.data, "RIFF", 4) == 0; }

}  // namespace

bool waveImage(Bytes resource, std::vector<uint8_t>& storage, Bytes& image) {
    image = resource;
    if (!startsWithRiff(resource)) {
        if (convert(resource.data, resource.size, storage) != ConvertStatus::ok) return false;
        image = {storage.data(), storage.size()};
    }
    const uint64_t riffLength = static_cast<uint64_t>(read32(image.data + 4)) + kChunkHeader;
    if (riffLength < image.size) image.size = static_cast<size_t>(riffLength);
    return true;
}

bool parseWave(Bytes image, WaveData& wave) {
    if (!startsWithRiff(image) || image.size < 12 || std::memcmp(image.data + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    size_t position = 12;
    while (image.size - position >= kChunkHeader) {
        const uint8_t* chunk = image.data + position;
        const size_t available = image.size - position - kChunkHeader;
        const size_t length = read32(chunk + 4) < available ? read32(chunk + 4) : available;
        const uint8_t* body = chunk + kChunkHeader;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            wave.formatTag = read16(body);
            wave.channels = read16(body + 2);
            wave.sampleRate = read32(body + 4);
            wave.blockAlign = read16(body + 12);
            wave.bitsPerSample = read16(body + 14);
            haveFormat = wave.blockAlign != 0;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            wave.samples = {body, length - length % wave.blockAlign};
            return true;
        }
        // Chunks are padded to an even length.
        const size_t step = kChunkHeader + length + (length & 1);
        if (step > image.size - position) break;
        position += step;
    }
    return false;
}

}  // namespace corvane::jingle
