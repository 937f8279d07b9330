// A push decoder for MPEG audio Layer III (MPEG-1, MPEG-2 and the 2.5
// extension). The caller hands in compressed bytes in pieces of any size and
// gets one frame of 16-bit PCM back each time a whole frame has arrived.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane::jingle {

// decode() refuses output buffers smaller than this: one MPEG-1 frame of
// two-channel 16-bit PCM.
constexpr size_t kMinOutputCapacity = 4608;

struct Decoder;
struct DecoderTables;

struct InputPiece {
    InputPiece* next;
    uint8_t* data;
    size_t length;
    size_t position;
};

struct FrameHeader {
    uint32_t word;
    int lowSamplingFrequency;  // 1 for MPEG-2 and the 2.5 extension
    int extension25;
    int layer;
    int protection;  // 1 when a CRC word follows the header
    int bitrateIndex;
    int samplingIndex;
    int padding;
    int privateBit;
    int channelMode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    int modeExtension;
    int copyright;
    int original;
    int emphasis;
    int channels;
    int tableIndex;  // 0..8: 44.1, 48, 32, 22.05, 24, 16, 11.025, 12, 8 kHz
};

using LayerRoutine = int (*)(Decoder& decoder, uint8_t* output, size_t* produced);

constexpr int kBitstreamBufferSize = 2304;

// The whole state of one decoder. Set it to zero (or value-initialise it)
// and call start() before use.
struct Decoder {
    InputPiece* firstPiece;
    InputPiece* lastPiece;
    size_t queuedBytes;

    FrameHeader header;
    int frameLength;          // bytes after the header; 0 while a header is due
    int previousFrameLength;  // -1 until a frame has been decoded

    // Frames are copied in alternately; the main data of the previous frame
    // stay in the other buffer for the bit reservoir.
    uint8_t bitstream[2][kBitstreamBufferSize];
    int bufferNumber;
    int reservoirStart;  // main-data bytes of the previous frame in the
    int reservoirEnd;    // other buffer: [reservoirStart, reservoirEnd)

    const uint8_t* bitPointer;
    int bitOffset;

    float overlap[2][18][32];  // [channel][time slot][subband]
    // Per channel, the polyphase window's inputs of the last 15 steps: for
    // each of the 64 values a step has, its 15 latest, oldest first.
    float synthesis[2][64][15];

    LayerRoutine layerRoutine;
    const DecoderTables* tables;
    unsigned long clippedSamples;
};

// Clears the decoder and builds the shared tables. Returns 1.
int start(Decoder& decoder);

// Queues `length` bytes of `input` (none when input is null) and decodes at
// most one frame into `output`. Returns 0 when a frame was decoded
// (`*produced` PCM bytes written), 1 when more input is needed, and -1 when
// the output capacity is under kMinOutputCapacity, the input cannot be
// stored, a header is invalid or the frame does not decode.
int decode(Decoder& decoder, const uint8_t* input, size_t length, uint8_t* output,
           size_t capacity, size_t* produced);

// Frees the input still queued.
void end(Decoder& decoder);

}  // namespace corvane::jingle
