#include "tests/jingle/StreamWriter.h"

#include <stdexcept>

#include "jingle/src/HuffmanTables.h"

namespace corvane::jingle::test {

namespace {

struct BitWriter {
    std::vector<uint8_t> bytes;
    size_t bits = 0;
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i, ++bits) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
        }
    }
};

// 22.05 kHz long bands.
const int kBandEdges[23] = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                            116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576};

constexpr int kFrameBytes = 522;  // 160 kbit/s at 22.05 kHz, no padding
constexpr int kTable = 15;        // pairs up to 15, no escape bits

struct Channel {
    int scalefacCompress;
    int lengths[3];  // scale-factor bits per partition (7 bands each)
    int factors[21];
    int values[576];  // quantised spectrum, signed
    int bigValues;    // pairs
};

struct Random {
    uint32_t state;
    uint32_t next(uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }
};

void encodeSpectrum(BitWriter& w, const Channel& c) {
    const tables::HuffmanSource& table = tables::kPairTables[kTable];
    for (int i = 0; i < 2 * c.bigValues; i += 2) {
        const int x = c.values[i] < 0 ? -c.values[i] : c.values[i];
        const int y = c.values[i + 1] < 0 ? -c.values[i + 1] : c.values[i + 1];
        w.put(table.codes[x * 16 + y], table.lengths[x * 16 + y]);
        if (x) w.put(c.values[i] < 0, 1);
        if (y) w.put(c.values[i + 1] < 0, 1);
    }
}

}  // namespace

std::vector<uint8_t> writeIntensityStream(int frames, bool midSide, uint32_t seed) {
    Random random{seed};
    std::vector<uint8_t> stream;
    for (int f = 0; f < frames; ++f) {
        Channel ch[2] = {};
        // Left: slen 2 for all four partitions of class 0 (6, 5, 5, 5 bands).
        ch[0].scalefacCompress = ((2 * 5 + 2) << 4) | (2 << 2) | 2;
        for (int b = 0; b < 21; ++b) ch[0].factors[b] = static_cast<int>(random.next(4));
        const int leftEnd = kBandEdges[14 + random.next(5)];
        for (int i = 0; i < leftEnd; ++i) ch[0].values[i] = static_cast<int>(random.next(9)) - 4;
        ch[0].bigValues = leftEnd / 2;
        // Right: intensity class 3 with 3 bits in each of its partitions (7, 7,
        // 7 bands); silent from a random band on, where the factors are
        // intensity positions (7 meaning none).
        const int intensityScale = static_cast<int>(random.next(2));
        ch[1].scalefacCompress = ((3 * 36 + 3 * 6 + 3) << 1) | intensityScale;
        const int firstSilent = 2 + static_cast<int>(random.next(10));
        for (int b = 0; b < 21; ++b) ch[1].factors[b] = static_cast<int>(random.next(8));
        for (int i = 0; i < kBandEdges[firstSilent]; ++i) {
            ch[1].values[i] = static_cast<int>(random.next(7)) - 3;
        }
        // The last nonzero line sits in the band before the silent ones.
        ch[1].values[kBandEdges[firstSilent] - 1] = 1;
        ch[1].bigValues = kBandEdges[firstSilent] / 2;

        BitWriter main;
        int part23[2];
        for (int c = 0; c < 2; ++c) {
            const size_t begin = main.bits;
            const int partitions[2][4] = {{6, 5, 5, 5}, {7, 7, 7, 0}};
            int band = 0;
            for (int p = 0; p < 4; ++p) {
                for (int n = 0; n < partitions[c][p]; ++n, ++band) {
                    main.put(static_cast<uint32_t>(ch[c].factors[band]), c == 0 ? 2 : 3);
                }
            }
            encodeSpectrum(main, ch[c]);
            part23[c] = static_cast<int>(main.bits - begin);
        }

        BitWriter frame;
        frame.put(0xFFF, 12);
        frame.put(0, 1);  // MPEG-2
        frame.put(1, 2);  // Layer III
        frame.put(1, 1);  // no CRC
        frame.put(14, 4);  // 160 kbit/s
        frame.put(0, 2);   // 22.05 kHz
        frame.put(0, 1);   // no padding
        frame.put(0, 1);
        frame.put(1, 2);   // joint stereo
        frame.put(midSide ? 3 : 1, 2);
        frame.put(0, 4);
        frame.put(0, 8);   // main_data_begin
        frame.put(0, 2);   // private bits
        for (int c = 0; c < 2; ++c) {
            frame.put(static_cast<uint32_t>(part23[c]), 12);
            frame.put(static_cast<uint32_t>(ch[c].bigValues), 9);
            frame.put(170, 8);  // global gain
            frame.put(static_cast<uint32_t>(ch[c].scalefacCompress), 9);
            frame.put(0, 1);  // no window switching
            for (int r = 0; r < 3; ++r) frame.put(kTable, 5);
            frame.put(7, 4);  // region0_count
            frame.put(7, 3);  // region1_count
            frame.put(0, 1);  // scalefac_scale
            frame.put(0, 1);  // count1 table A
        }
        frame.bytes.insert(frame.bytes.end(), main.bytes.begin(), main.bytes.end());
        if (frame.bytes.size() > kFrameBytes) throw std::length_error("intensity frame too long");
        frame.bytes.resize(kFrameBytes, 0);
        stream.insert(stream.end(), frame.bytes.begin(), frame.bytes.end());
    }
    return stream;
}

}  // namespace corvane::jingle::test
