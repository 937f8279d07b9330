#include "jingle/Convert.h"

#include <algorithm>
#include <new>

#include "jingle/Decoder.h"

namespace corvane::jingle {

namespace {

constexpr uint16_t kInvalid = 65535;

// Bit rates in kbit/s by version (MPEG-2, MPEG-1), layer row (I, II, III)
// and bit-rate index.
const uint16_t kScanBitrates[2][3][16] = {
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, kInvalid},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, kInvalid},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, kInvalid},
    },
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, kInvalid},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, kInvalid},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, kInvalid},
    },
};

const uint16_t kScanFrequencies[2][4] = {
    {22050, 24000, 16000, kInvalid},
    {44100, 48000, 32000, kInvalid},
};

constexpr size_t kPieceSize = 32;
constexpr size_t kOutputCapacity = 8192;

struct FrameAt {
    bool header;
    uint64_t length;
    int samplingFrequency;
    int channelMode;
};

FrameAt scan_frameAt(const uint8_t* p) {
    FrameAt f{false, 0, 0, 0};
    const int kind = p[1] >> 1;
    if (p[0] != 0xFF || kind < 121 || kind == 124 || kind > 127) return f;
    const int mpeg1 = kind >= 125;
    const int row = ~(p[1] >> 1) & 3;
    const uint64_t bitrate = kScanBitrates[mpeg1][row][p[2] >> 4];
    const uint64_t frequency = static_cast<uint64_t>(kScanFrequencies[mpeg1][(p[2] >> 2) & 3])
                               << (mpeg1 ? 0 : 1);
    f.header = true;
    f.length = bitrate * 144000 / frequency + ((p[2] >> 1) & 1);
    f.samplingFrequency = kScanFrequencies[mpeg1][(p[2] >> 2) & 3];
    f.channelMode = p[3] >> 6;
    return f;
}

// The part of a file between its tags: ID3v2 tags in front, an APE tag and
// an ID3v1 tag at the end. Tag bytes can look like frame headers, and a
// false start inside a leading tag would carry the scan past the first
// frames. A tag that claims more bytes than the file holds is no tag.
struct Span {
    size_t start;
    size_t length;
};

uint32_t le32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kId3v2HeaderSize = 10;
constexpr size_t kId3v1Size = 128;
constexpr size_t kApeFooterSize = 32;
constexpr uint32_t kApeHasHeader = 0x80000000u;

// Bytes of the ID3v2 tag at p, header and footer included; 0 when none.
size_t tags_id3v2Length(const uint8_t* p, size_t length) {
    if (length < kId3v2HeaderSize || p[0] != 'I' || p[1] != 'D' || p[2] != '3' || p[3] == 0xFF || p[4] == 0xFF)
        return 0;
    size_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (p[i] & 0x80) return 0;
        size = size << 7 | p[i];
    }
    const bool hasFooter = (p[5] & 0x10) != 0;
    size += kId3v2HeaderSize + (hasFooter ? kId3v2HeaderSize : 0);
    return size <= length ? size : 0;
}

Span tags_strip(const uint8_t* stream, size_t length) {
    Span span{0, length};
    while (const size_t tag = tags_id3v2Length(stream + span.start, span.length)) {
        span.start += tag;
        span.length -= tag;
    }
    const uint8_t* end = stream + span.start + span.length;
    if (span.length >= kId3v1Size && std::equal(end - kId3v1Size, end - kId3v1Size + 3, "TAG")) {
        span.length -= kId3v1Size;
        end -= kId3v1Size;
    }
    if (span.length >= kApeFooterSize && std::equal(end - kApeFooterSize, end - kApeFooterSize + 8, "APETAGEX")) {
        const uint8_t* footer = end - kApeFooterSize;
        const uint64_t size = static_cast<uint64_t>(le32At(footer + 12)) +
                              ((le32At(footer + 20) & kApeHasHeader) ? kApeFooterSize : 0);
        if (size >= kApeFooterSize && size <= span.length) span.length -= static_cast<size_t>(size);
    }
    return span;
}

void put16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

void writeHeader(uint8_t* h, int channels, uint32_t frequency, uint32_t pcmBytes) {
    const unsigned blockAlign = 2u * static_cast<unsigned>(channels);
    std::copy_n("RIFF", 4, h);
    put32(h + 4, 36 + pcmBytes);
    std::copy_n("WAVE", 4, h + 8);
    std::copy_n("fmt ", 4, h + 12);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<unsigned>(channels));
    put32(h + 24, frequency);
    put32(h + 28, blockAlign * frequency);
    put16(h + 32, blockAlign);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, pcmBytes);
}

// Ends the decoder however the conversion leaves.
struct DecoderSession {
    Decoder decoder{};
    DecoderSession() { start(decoder); }
    ~DecoderSession() { end(decoder); }
};

ConvertStatus convert_run(const uint8_t* stream, const ScanResult& scan, std::vector<uint8_t>& image) {
    const int channels = scan.channelMode == 3 ? 1 : 2;
    image.assign(kWaveHeaderSize + kOutputCapacity, 0);
    DecoderSession session;
    Decoder& decoder = session.decoder;
    size_t written = kWaveHeaderSize;
    size_t remaining = scan.frames;
    const size_t stop = scan.runStart + scan.runLength;
    for (size_t at = scan.runStart; at < stop && remaining > 0; at += kPieceSize) {
        const uint8_t* piece = stream + at;
        size_t pieceLength = std::min(kPieceSize, stop - at);
        // A piece can complete more than one short frame: decode until the
        // decoder asks for more.
        while (remaining > 0) {
            if (image.size() < written + kOutputCapacity) image.resize(written + kOutputCapacity);
            size_t produced = 0;
            const int result = decode(decoder, piece, pieceLength, image.data() + written,
                                      kOutputCapacity, &produced);
            piece = nullptr;
            pieceLength = 0;
            if (result < 0) return ConvertStatus::decodeError;
            if (result == 1) break;
            written += produced;
            --remaining;
        }
    }
    image.resize(written);
    writeHeader(image.data(), channels, static_cast<uint32_t>(scan.samplingFrequency),
                static_cast<uint32_t>(written - kWaveHeaderSize));
    return ConvertStatus::ok;
}

}  // namespace

ScanResult scanFrames(const uint8_t* stream, size_t length) {
    ScanResult r{0, 0, 0, 0, 0};
    size_t position = 0;
    size_t runLength = 0;
    while (length - position >= 4) {
        const FrameAt f = scan_frameAt(stream + position);
        // A frame must move the walk past its own header and end inside the
        // stream; anything else is no frame.
        if (f.header && f.length >= 4 && f.length <= length - position) {
            runLength += f.length;
            ++r.frames;
            r.samplingFrequency = f.samplingFrequency;
            r.channelMode = f.channelMode;
            position += f.length;
            continue;
        }
        if (runLength == 0) {
            ++position;
            continue;
        }
        if (r.frames > 1) break;
        // A false start: a lone frame. Look on from where it ended.
        runLength = 0;
        r.frames = 0;
    }
    if (r.frames == 1) {
        runLength = 0;
        r.frames = 0;
    }
    r.runLength = runLength;
    r.runStart = position - runLength;
    return r;
}

ConvertStatus convert(const uint8_t* stream, size_t length, std::vector<uint8_t>& image) {
    image.clear();
    const Span audio = tags_strip(stream, length);
    ScanResult scan = scanFrames(stream + audio.start, audio.length);
    if (scan.runLength == 0) return ConvertStatus::noFrames;
    scan.runStart += audio.start;
    try {
        const ConvertStatus status = convert_run(stream, scan, image);
        if (status != ConvertStatus::ok) image.clear();
        return status;
    } catch (const std::bad_alloc&) {
        image.clear();
        return ConvertStatus::outOfMemory;
    }
}

}  // namespace corvane::jingle
