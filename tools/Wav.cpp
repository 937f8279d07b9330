#include "tools/Wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "tools/InputFile.h"

namespace corvane::render {

namespace {

constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatFloat = 0x0003;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A chunk size writers use when the length was unknown while writing.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
// The data size sox gives a file it writes to a pipe; a chunk that declares
// it and ends sooner runs to the end of the file.
constexpr uint32_t kPipeWriterSize = 0x7FFFF000;
// The part of the EXTENSIBLE sub-format GUID that follows the format tag.
constexpr uint8_t kSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kFramesPerRead = 16384;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}
void putId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

enum class Encoding { Pcm, Float };

struct Format {
    Encoding encoding = Encoding::Pcm;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint16_t blockAlign = 0;
};

bool parseFormat(const uint8_t* fmt, uint32_t size, Format& format, std::string& error) {
    if (size < 16) {
        error = "fmt chunk is too short (" + std::to_string(size) + " bytes)";
        return false;
    }
    uint16_t tag = le16(fmt);
    format.channels = le16(fmt + 2);
    format.sampleRate = le32(fmt + 4);
    format.blockAlign = le16(fmt + 12);
    format.bitsPerSample = le16(fmt + 14);
    if (tag == kFormatExtensible) {
        if (size < 40 || le16(fmt + 16) < 22) {
            error = "EXTENSIBLE fmt chunk is too short";
            return false;
        }
        const uint16_t validBits = le16(fmt + 18);
        if (validBits > format.bitsPerSample) {
            error = std::to_string(validBits) + " valid bits in " + std::to_string(format.bitsPerSample) +
                    "-bit samples";
            return false;
        }
        const uint32_t subFormat = le32(fmt + 24);
        if (subFormat > 0xFFFF || std::memcmp(fmt + 28, kSubFormatTail, sizeof kSubFormatTail) != 0) {
            error = "EXTENSIBLE sub-format is neither PCM nor IEEE float";
            return false;
        }
        tag = static_cast<uint16_t>(subFormat);
    }
    char tagText[8];
    std::snprintf(tagText, sizeof tagText, "0x%04X", tag);
    if (tag != kFormatPcm && tag != kFormatFloat) {
        error = std::string("compressed or unknown format (format tag ") + tagText + ") is not supported";
        return false;
    }
    format.encoding = tag == kFormatPcm ? Encoding::Pcm : Encoding::Float;
    if (format.channels == 0 || format.channels > 2) {
        error = std::to_string(format.channels) + " channels; only mono and stereo are supported";
        return false;
    }
    if (format.sampleRate == 0) {
        error = "sample rate is 0";
        return false;
    }
    if (format.sampleRate > kMaxSampleRate) {
        error = "sample rate " + std::to_string(format.sampleRate) + " Hz is above " +
                std::to_string(kMaxSampleRate) + " Hz, the most a WAV file's byte rate can carry in stereo float";
        return false;
    }
    const uint16_t bits = format.bitsPerSample;
    const bool supported = format.encoding == Encoding::Pcm ? (bits == 16 || bits == 24 || bits == 32)
                                                            : (bits == 32 || bits == 64);
    if (!supported) {
        error = std::to_string(bits) + (format.encoding == Encoding::Pcm ? "-bit PCM" : "-bit float") +
                " is not supported (PCM 16/24/32-bit, float 32/64-bit)";
        return false;
    }
    if (format.blockAlign != format.channels * bits / 8) {
        error = "block align " + std::to_string(format.blockAlign) + " does not match " +
                std::to_string(format.channels) + " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    return true;
}

float decodeSample(const uint8_t* p, const Format& format) {
    if (format.encoding == Encoding::Float) {
        if (format.bitsPerSample == 32) {
            const uint32_t bits = le32(p);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        const uint64_t bits = le64(p);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return static_cast<float>(v);
    }
    switch (format.bitsPerSample) {
        case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
        case 24: {
            const int32_t raw = p[0] | p[1] << 8 | p[2] << 16;
            return static_cast<float>((raw & 0x800000 ? raw - 0x1000000 : raw) / 8388608.0);
        }
        default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

bool readWav(const std::string& path, StereoAudio& audio, std::string& error, const LengthCheck& fits) {
    files::InputFile file;
    if (!file.open(path, error)) return false;
    uint8_t header[12];
    if (!file.read(0, header, sizeof header)) {
        error = "too short for a WAV file";
        return false;
    }
    if (!isId(header, "RIFF") || !isId(header + 8, "WAVE")) {
        error = isId(header, "RF64") ? "RF64 files are not supported" : "not a RIFF WAVE file";
        return false;
    }

    // A stream (standard input, a pipe) has no size and cannot go back.
    const std::optional<uint64_t> fileSize = file.size();
    Format format;
    bool haveFormat = false;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    bool haveData = false;
    bool dataRunsToEnd = false;
    // Walk the chunks up to the end of the file; the RIFF size is often wrong
    // and is not trusted.
    uint64_t pos = sizeof header;
    uint8_t chunk[8];
    while (!(haveFormat && haveData) && !dataRunsToEnd && file.read(pos, chunk, sizeof chunk)) {
        const uint32_t size = le32(chunk + 4);
        const uint64_t body = pos + sizeof chunk;
        const std::optional<uint64_t> present =
            fileSize ? std::optional<uint64_t>(*fileSize - body) : std::nullopt;
        if (isId(chunk, "data") && !haveData) {
            if (!fileSize && !haveFormat) {
                error = "no fmt chunk before the data chunk, and a stream cannot go back to one";
                return false;
            }
            haveData = true;
            dataOffset = body;
            dataRunsToEnd = size == kUnknownSize || (size == kPipeWriterSize && (!present || size > *present));
            if (!dataRunsToEnd && present && size > *present) {
                error = "truncated: data chunk declares " + std::to_string(size) + " bytes, " +
                        std::to_string(*present) + " present";
                return false;
            }
            dataSize = dataRunsToEnd && present ? *present : size;
        } else if (isId(chunk, "fmt ") && !haveFormat) {
            if (present && size > *present) {
                error = "truncated: fmt chunk declares " + std::to_string(size) + " bytes, " +
                        std::to_string(*present) + " present";
                return false;
            }
            uint8_t fmt[40] = {};
            const uint32_t used = std::min<uint32_t>(size, sizeof fmt);
            if (!file.read(body, fmt, used)) {
                error = fileSize ? "cannot read the fmt chunk"
                                 : "truncated: fmt chunk declares " + std::to_string(size) + " bytes, fewer present";
                return false;
            }
            if (!parseFormat(fmt, size, format, error)) return false;
            haveFormat = true;
        }
        pos = body + size + (size & 1u);
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    // The length of a data chunk that runs to the end of a stream shows only
    // as it is read.
    const bool lengthKnown = !(dataRunsToEnd && !fileSize);
    if (lengthKnown && dataSize % format.blockAlign != 0) {
        if (!dataRunsToEnd) {
            error = "data chunk size " + std::to_string(dataSize) + " is not a whole number of " +
                    std::to_string(format.blockAlign) + "-byte frames";
            return false;
        }
        dataSize -= dataSize % format.blockAlign;
    }

    const uint64_t frames = lengthKnown ? dataSize / format.blockAlign : 0;
    const uint32_t bytesPerSample = format.bitsPerSample / 8u;
    audio.sampleRate = format.sampleRate;
    audio.channels = format.channels;
    audio.left.clear();
    audio.right.clear();
    const auto holdFrames = [&](uint64_t count) {
        if (fits && !fits(format.sampleRate, count, error)) return false;
        try {
            audio.left.resize(count);
            audio.right.resize(count);
        } catch (const std::bad_alloc&) {
            error = std::to_string(count) + " frames are more than memory can hold";
            return false;
        }
        return true;
    };
    if (lengthKnown && !holdFrames(frames)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kFramesPerRead) * format.blockAlign);
    for (uint64_t done = 0; !lengthKnown || done < frames;) {
        const uint64_t wanted = lengthKnown ? std::min<uint64_t>(kFramesPerRead, frames - done) : kFramesPerRead;
        const size_t got = file.readSome(dataOffset + done * format.blockAlign, bytes.data(),
                                         static_cast<size_t>(wanted * format.blockAlign));
        const uint64_t count = got / format.blockAlign;
        if (lengthKnown && count < wanted) {
            error = fileSize ? "cannot read the samples"
                             : "truncated: data chunk declares " + std::to_string(dataSize) + " bytes, " +
                                   std::to_string(done * format.blockAlign + got) + " present";
            return false;
        }
        if (!lengthKnown && !holdFrames(done + count)) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* frame = bytes.data() + i * format.blockAlign;
            audio.left[done + i] = decodeSample(frame, format);
            audio.right[done + i] = format.channels == 2 ? decodeSample(frame + bytesPerSample, format)
                                                         : audio.left[done + i];
        }
        done += count;
        if (count < wanted) break;
    }
    return true;
}

namespace {

uint32_t bytesPerSample(SampleFormat format) {
    switch (format) {
        case SampleFormat::Int16: return 2;
        case SampleFormat::Int24: return 3;
        case SampleFormat::Float32: return 4;
    }
    return 4;
}

// Float output carries an 18-byte fmt chunk and a fact chunk, as non-PCM
// formats require; PCM has the plain 16-byte fmt chunk.
uint64_t headerSize(SampleFormat format) { return format == SampleFormat::Float32 ? 58 : 44; }

int32_t toInteger(float x, double scale) {
    if (std::isnan(x)) return 0;
    const double v = std::round(static_cast<double>(x) * scale);
    return static_cast<int32_t>(std::clamp(v, -scale, scale - 1.0));
}

}  // namespace

uint64_t WavWriter::fileSize(SampleFormat format, uint64_t frames, uint16_t channels) {
    return headerSize(format) + frames * channels * bytesPerSample(format);
}

bool WavWriter::fitsInRiff(SampleFormat format, uint64_t frames, uint16_t channels) {
    return frames <= 0xFFFFFFFFull && fileSize(format, frames, channels) - 8 <= 0xFFFFFFFFull;
}

bool WavWriter::begin(std::FILE* file, uint32_t sampleRate, SampleFormat format, uint64_t frames, uint16_t channels) {
    file_ = file;
    format_ = format;
    channels_ = channels == 1 ? 1 : 2;
    announced_ = frames;
    written_ = 0;
    const uint32_t sampleBytes = bytesPerSample(format);
    const uint16_t blockAlign = static_cast<uint16_t>(channels_ * sampleBytes);
    failed_ = !fitsInRiff(format, frames, channels_) || uint64_t{sampleRate} * blockAlign > 0xFFFFFFFFull;
    if (failed_) return false;
    const bool isFloat = format == SampleFormat::Float32;
    std::vector<uint8_t> header;
    putId(header, "RIFF");
    put32(header, static_cast<uint32_t>(fileSize(format, frames, channels_) - 8));
    putId(header, "WAVE");
    putId(header, "fmt ");
    put32(header, isFloat ? 18 : 16);
    put16(header, isFloat ? kFormatFloat : kFormatPcm);
    put16(header, channels_);
    put32(header, sampleRate);
    put32(header, sampleRate * blockAlign);
    put16(header, blockAlign);
    put16(header, static_cast<uint16_t>(8 * sampleBytes));
    if (isFloat) {
        put16(header, 0);
        putId(header, "fact");
        put32(header, 4);
        put32(header, static_cast<uint32_t>(frames));
    }
    putId(header, "data");
    put32(header, static_cast<uint32_t>(frames * blockAlign));
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return !failed_;
}

bool WavWriter::write(const float* left, const float* right, int32_t frames) {
    if (failed_ || frames <= 0) return !failed_;
    bytes_.clear();
    for (int32_t i = 0; i < frames; ++i) {
        const float pair[2] = {left[i], right[i]};
        for (int32_t c = 0; c < channels_; ++c) {
            const float x = pair[c];
            switch (format_) {
                case SampleFormat::Float32: {
                    uint32_t bits;
                    std::memcpy(&bits, &x, sizeof bits);
                    put32(bytes_, bits);
                    break;
                }
                case SampleFormat::Int16: put16(bytes_, static_cast<uint16_t>(toInteger(x, 32768.0))); break;
                case SampleFormat::Int24: {
                    const uint32_t v = static_cast<uint32_t>(toInteger(x, 8388608.0));
                    put16(bytes_, static_cast<uint16_t>(v));
                    bytes_.push_back(static_cast<uint8_t>(v >> 16));
                    break;
                }
            }
        }
    }
    written_ += static_cast<uint64_t>(frames);
    failed_ = written_ > announced_ || std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size();
    return !failed_;
}

bool WavWriter::finish() {
    return !failed_ && written_ == announced_ && std::fflush(file_) == 0;
}

}  // namespace corvane::render
