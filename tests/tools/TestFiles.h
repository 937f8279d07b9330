// Helpers for the render tool's tests: WAV files built byte by byte, a
// temporary folder, and running commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::render::test {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& out, uint16_t v);
void put32(Bytes& out, uint32_t v);
void put64(Bytes& out, uint64_t v);

// A fmt chunk body: format tag, channels, rate, bits; block align and byte
// rate follow from them unless given.
Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
              std::optional<uint16_t> blockAlign = std::nullopt);
// A WAVE_FORMAT_EXTENSIBLE fmt body whose sub-format GUID carries subTag.
Bytes extensibleFmtBody(uint16_t subTag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t validBits);

struct Chunk {
    Chunk(std::string chunkId, Bytes chunkBody, std::optional<uint32_t> sizeField = std::nullopt)
        : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(sizeField) {}

    std::string id;
    Bytes body;
    std::optional<uint32_t> declaredSize;  // the size field, when it should lie
};

// "RIFF" size "WAVE" and the chunks, each padded to an even length.
Bytes riffWave(const std::vector<Chunk>& chunks, std::optional<uint32_t> riffSize = std::nullopt);

// Samples in a file's encoding: PCM 16/24/32 from whole numbers, float 32/64 from reals.
Bytes pcmSamples(const std::vector<int32_t>& samples, uint16_t bits);
Bytes floatSamples(const std::vector<double>& samples, uint16_t bits);

void writeBytes(const std::string& path, const Bytes& bytes);
Bytes readBytes(const std::string& path);

// A fresh folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // Names of the files in the folder, hidden ones included.
    std::vector<std::string> files() const;

private:
    std::string folder_;
};

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments, no shell involved.
CommandResult runCommand(const std::vector<std::string>& argv);
bool haveSox();

}  // namespace corvane::render::test
