// The music resource as a RIFF/WAVE image, and the parts a player needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::jingle {

struct Bytes {
    const uint8_t* data;
    size_t size;
};

// The resource as a RIFF/WAVE image: the resource itself when it begins with
// "RIFF", otherwise its Layer III stream converted into `storage`. The image
// is as long as its RIFF chunk says, within the bytes at hand. False when the
// conversion fails.
bool waveImage(Bytes resource, std::vector<uint8_t>& storage, Bytes& image);

struct WaveData {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    Bytes samples;  // the "data" chunk, cut to whole sample frames
};

// Finds the "WAVE" form's "fmt " and "data" chunks. False when the image is
// not a wave file or lacks either chunk.
bool parseWave(Bytes image, WaveData& wave);

}  // namespace corvane::jingle
