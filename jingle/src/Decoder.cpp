#include "jingle/Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jingle/src/HuffmanTables.h"

namespace corvane::jingle {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each frame lands this far into its buffer, leaving room in front for the
// main data that it takes from earlier frames (at most 511 bytes).
constexpr int kFrameOffset = 512;
// Zeros after the main data: reads that overrun a corrupt frame's data stay
// inside the buffer and see nothing.
constexpr int kZeroPadding = 256;
constexpr int kMaxFrameLength = kBitstreamBufferSize - kFrameOffset - kZeroPadding;

constexpr int kHuffmanRootBits = 8;
constexpr int kHuffmanPoolSize = 8192;
constexpr uint32_t kHuffmanLink = 0x80000000u;

// Quarter-step exponents of the requantiser gain, 2^(q/4): global gain,
// subblock gain and scale factors keep q inside this range.
constexpr int kGainMin = -210 - 8 * 7 - 4 * (31 + 3);
constexpr int kGainMax = 255 - 210;
constexpr int kPow43Size = 8207;  // 15 plus 13 bits of escape

const int kSamplingFrequencies[9] = {44100, 48000, 32000, 22050, 24000,
                                     16000, 11025, 12000, 8000};

const int kBitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};

const uint16_t kLongBandEdges[9][23] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},
};

const uint16_t kShortBandEdges[9][14] = {
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192},
};

const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// MPEG-1 scale-factor bit lengths by scalefac_compress: first and second group.
const uint8_t kScaleFactorLengths[2][16] = {
    {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
    {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3},
};

// MPEG-2 scale factors per partition, by partition class and block kind
// (long, short, mixed).
const uint8_t kPartitionSizes[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

const double kAliasConstants[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};

// First half of the polyphase analysis window (entries 0 to 256); the
// synthesis window is 32 times it, mirrored.
const double kWindowHalf[257] = {
    0.000000000,  -0.000000477, -0.000000477, -0.000000477, -0.000000477, -0.000000477,
    -0.000000477, -0.000000954, -0.000000954, -0.000000954, -0.000000954, -0.000001431,
    -0.000001431, -0.000001907, -0.000001907, -0.000002384, -0.000002384, -0.000002861,
    -0.000003338, -0.000003338, -0.000003815, -0.000004292, -0.000004768, -0.000005245,
    -0.000006199, -0.000006676, -0.000007629, -0.000008106, -0.000009060, -0.000010014,
    -0.000011444, -0.000012398, -0.000013828, -0.000014782, -0.000016689, -0.000018120,
    -0.000019550, -0.000021458, -0.000023365, -0.000025272, -0.000027657, -0.000030041,
    -0.000032425, -0.000034809, -0.000037670, -0.000040531, -0.000043392, -0.000046253,
    -0.000049591, -0.000052929, -0.000055790, -0.000059605, -0.000062943, -0.000066280,
    -0.000070095, -0.000073433, -0.000076771, -0.000080585, -0.000083923, -0.000087261,
    -0.000090599, -0.000093460, -0.000096321, -0.000099182, 0.000101566,  0.000103951,
    0.000105858,  0.000107288,  0.000108242,  0.000108719,  0.000108719,  0.000108242,
    0.000106812,  0.000105381,  0.000102520,  0.000099182,  0.000095367,  0.000090122,
    0.000084400,  0.000077724,  0.000069618,  0.000060558,  0.000050545,  0.000039577,
    0.000027180,  0.000013828,  -0.000000954, -0.000017166, -0.000034332, -0.000052929,
    -0.000072956, -0.000093937, -0.000116348, -0.000140190, -0.000165462, -0.000191212,
    -0.000218868, -0.000247478, -0.000277042, -0.000307560, -0.000339031, -0.000371456,
    -0.000404358, -0.000438213, -0.000472546, -0.000507355, -0.000542164, -0.000576973,
    -0.000611782, -0.000646591, -0.000680923, -0.000714302, -0.000747204, -0.000779152,
    -0.000809669, -0.000838757, -0.000866413, -0.000891685, -0.000915051, -0.000935555,
    -0.000954151, -0.000968933, -0.000980854, -0.000989437, -0.000994205, -0.000995159,
    -0.000991821, -0.000983715, 0.000971317,  0.000953674,  0.000930786,  0.000902653,
    0.000868797,  0.000829220,  0.000783920,  0.000731945,  0.000674248,  0.000610352,
    0.000539303,  0.000462532,  0.000378609,  0.000288486,  0.000191689,  0.000088215,
    -0.000021458, -0.000137329, -0.000259876, -0.000388145, -0.000522137, -0.000661850,
    -0.000806808, -0.000956535, -0.001111031, -0.001269817, -0.001432419, -0.001597881,
    -0.001766682, -0.001937389, -0.002110004, -0.002283096, -0.002457142, -0.002630711,
    -0.002803326, -0.002974033, -0.003141880, -0.003306866, -0.003467083, -0.003622532,
    -0.003771782, -0.003914356, -0.004048824, -0.004174709, -0.004290581, -0.004395962,
    -0.004489899, -0.004570484, -0.004638195, -0.004691124, -0.004728317, -0.004748821,
    -0.004752159, -0.004737377, -0.004703045, -0.004649162, -0.004573822, -0.004477024,
    -0.004357815, -0.004215240, -0.004049301, -0.003858566, -0.003643036, -0.003401756,
    0.003134727,  0.002841473,  0.002521515,  0.002174854,  0.001800537,  0.001399517,
    0.000971317,  0.000515938,  0.000033379,  -0.000475883, -0.001011848, -0.001573563,
    -0.002161503, -0.002774239, -0.003411293, -0.004072189, -0.004756451, -0.005462170,
    -0.006189346, -0.006937027, -0.007703304, -0.008487225, -0.009287834, -0.010103703,
    -0.010933399, -0.011775017, -0.012627602, -0.013489246, -0.014358521, -0.015233517,
    -0.016112804, -0.016994476, -0.017876148, -0.018756866, -0.019634247, -0.020506859,
    -0.021372318, -0.022228718, -0.023074150, -0.023907185, -0.024725437, -0.025527000,
    -0.026310921, -0.027073860, -0.027815342, -0.028532982, -0.029224873, -0.029890060,
    -0.030526638, -0.031132698, -0.031706810, -0.032248020, -0.032754898, -0.033225536,
    -0.033659935, -0.034055710, -0.034412861, -0.034730434, -0.035007000, -0.035242081,
    -0.035435200, -0.035586357, -0.035694122, -0.035758972, 0.035780907,
};

// Full scale of the 16-bit output.
constexpr double kOutputScale = 32768.0;

// Four floats at a time: GCC and Clang keep these in SIMD registers where
// their loop vectoriser would not reliably do so.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

struct HuffmanTable {
    int root;  // offset of the root table in the pool; -1 for no table
    int rootBits;
    int linbits;
};

// Scale-factor bands as runs of lines that share one gain, in bit-stream
// order; for short bands one run per window.
struct BandLayout {
    int runs;
    uint16_t width[39 + 3];
    uint8_t band[39 + 3];
    uint8_t window[39 + 3];  // 0..2 for short runs, 3 for long ones
};

enum BlockKind { kLongBlocks, kShortBlocks, kMixedBlocks };

}  // namespace

struct DecoderTables {
    float window[512];
    float gain[kGainMax - kGainMin + 1];
    float pow43[kPow43Size];
    float aliasCs[8];
    float aliasCa[8];
    float imdctWindow[4][36];
    // The 18-point DCT-IV of the long transform, by way of two 9-point
    // DCT-IIs: input twiddles, odd-half twiddles, and the 9-point cosines.
    float dct4Twiddle[18];
    float dct4Odd[9];
    float dct9[4][9];
    float cos6[6][6];  // 6-point DCT-IV of the short transform, [input][output]
    float dctTwiddle[5][8];  // 2 cos(pi (2k+1) / 2N) for N = 2, 4, 8, 16 by log2 N
    float dctOdd32[16][16];  // cos(pi (2k+1) (2m+1) / 64)
    float intensityMpeg1[7][2];
    float intensityMpeg2[2][32][2];
    BandLayout layouts[9][3];
    uint16_t shortReorder[9][576];  // source line of each reordered line
    uint32_t huffmanPool[kHuffmanPoolSize];
    HuffmanTable pairTables[32];
    HuffmanTable quadTables[2];
};

namespace {

// --- tables -----------------------------------------------------------------

int tables_buildHuffman(DecoderTables& t, int& used, const tables::HuffmanSource& source,
                        bool pairs) {
    const int entries = pairs ? source.size * source.size : 16;
    int maxLength = 0;
    for (int i = 0; i < entries; ++i) maxLength = std::max<int>(maxLength, source.lengths[i]);
    const int rootBits = std::min(kHuffmanRootBits, maxLength);
    const int root = used;
    used += 1 << rootBits;
    uint32_t* table = t.huffmanPool + root;
    int subBits[1 << kHuffmanRootBits] = {};
    for (int i = 0; i < entries; ++i) {
        const int length = source.lengths[i];
        if (length > rootBits) {
            const int prefix = source.codes[i] >> (length - rootBits);
            subBits[prefix] = std::max(subBits[prefix], length - rootBits);
        }
    }
    for (int prefix = 0; prefix < (1 << rootBits); ++prefix) {
        if (subBits[prefix] == 0) continue;
        table[prefix] = kHuffmanLink | (static_cast<uint32_t>(used) << 4) |
                        static_cast<uint32_t>(subBits[prefix]);
        used += 1 << subBits[prefix];
    }
    for (int i = 0; i < entries; ++i) {
        const int length = source.lengths[i];
        // Pairs decode to x << 4 | y, quadruples to their index.
        const int value = pairs ? (i / source.size) << 4 | (i % source.size) : i;
        const uint32_t leaf = (static_cast<uint32_t>(length) << 8) | static_cast<uint32_t>(value);
        const int code = source.codes[i];
        if (length <= rootBits) {
            const int first = code << (rootBits - length);
            for (int j = 0; j < (1 << (rootBits - length)); ++j) table[first + j] = leaf;
        } else {
            const int prefix = code >> (length - rootBits);
            const int rest = length - rootBits;
            const int bits = subBits[prefix];
            uint32_t* sub = t.huffmanPool + ((table[prefix] >> 4) & 0x7FFFFFF);
            const int first = (code & ((1 << rest) - 1)) << (bits - rest);
            for (int j = 0; j < (1 << (bits - rest)); ++j) sub[first + j] = leaf;
        }
    }
    return rootBits;
}

void tables_buildLayouts(DecoderTables& t, int index, bool lowSamplingFrequency) {
    const uint16_t* longEdges = kLongBandEdges[index];
    const uint16_t* shortEdges = kShortBandEdges[index];
    auto addLong = [](BandLayout& layout, int band, int width) {
        layout.width[layout.runs] = static_cast<uint16_t>(width);
        layout.band[layout.runs] = static_cast<uint8_t>(band);
        layout.window[layout.runs] = 3;
        ++layout.runs;
    };
    auto addShort = [](BandLayout& layout, int band, int width) {
        for (int w = 0; w < 3; ++w) {
            layout.width[layout.runs] = static_cast<uint16_t>(width);
            layout.band[layout.runs] = static_cast<uint8_t>(band);
            layout.window[layout.runs] = static_cast<uint8_t>(w);
            ++layout.runs;
        }
    };
    BandLayout& longLayout = t.layouts[index][kLongBlocks];
    BandLayout& shortLayout = t.layouts[index][kShortBlocks];
    BandLayout& mixedLayout = t.layouts[index][kMixedBlocks];
    longLayout.runs = shortLayout.runs = mixedLayout.runs = 0;
    for (int b = 0; b < 22; ++b) addLong(longLayout, b, longEdges[b + 1] - longEdges[b]);
    for (int b = 0; b < 13; ++b) addShort(shortLayout, b, shortEdges[b + 1] - shortEdges[b]);
    // Mixed blocks: the long bands below the boundary, short bands from 3 on.
    const int longBands = lowSamplingFrequency ? 6 : 8;
    for (int b = 0; b < longBands; ++b) addLong(mixedLayout, b, longEdges[b + 1] - longEdges[b]);
    for (int b = 3; b < 13; ++b) addShort(mixedLayout, b, shortEdges[b + 1] - shortEdges[b]);

    for (int b = 0; b < 13; ++b) {
        const int start = shortEdges[b];
        const int width = shortEdges[b + 1] - start;
        for (int w = 0; w < 3; ++w) {
            for (int f = 0; f < width; ++f) {
                t.shortReorder[index][3 * (start + f) + w] =
                    static_cast<uint16_t>(3 * start + w * width + f);
            }
        }
    }
}

void tables_build(DecoderTables& t) {
    for (int i = 0; i < 257; ++i) {
        t.window[i] = static_cast<float>(kWindowHalf[i] * 32.0 * kOutputScale);
    }
    for (int i = 1; i < 256; ++i) {
        const double tap = kWindowHalf[i] * 32.0 * kOutputScale;
        t.window[512 - i] = static_cast<float>(i % 64 == 0 ? tap : -tap);
    }
    for (int q = kGainMin; q <= kGainMax; ++q) {
        t.gain[q - kGainMin] = static_cast<float>(std::pow(2.0, q / 4.0));
    }
    for (int i = 0; i < kPow43Size; ++i) {
        t.pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    }
    for (int i = 0; i < 8; ++i) {
        const double c = kAliasConstants[i];
        const double norm = std::sqrt(1.0 + c * c);
        t.aliasCs[i] = static_cast<float>(1.0 / norm);
        t.aliasCa[i] = static_cast<float>(c / norm);
    }
    for (int i = 0; i < 36; ++i) {
        const double longWindow = std::sin(kPi / 36.0 * (i + 0.5));
        t.imdctWindow[0][i] = static_cast<float>(longWindow);
        // Start block: long rise, flat top, short fall, then silence.
        double start;
        if (i < 18) start = longWindow;
        else if (i < 24) start = 1.0;
        else if (i < 30) start = std::sin(kPi / 12.0 * (i - 18 + 0.5));
        else start = 0.0;
        t.imdctWindow[1][i] = static_cast<float>(start);
        t.imdctWindow[3][35 - i] = static_cast<float>(start);
        t.imdctWindow[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12.0 * (i + 0.5))) : 0.0f;
    }
    for (int k = 0; k < 18; ++k) {
        t.dct4Twiddle[k] = static_cast<float>(2.0 * std::cos(kPi * (2 * k + 1) / 72.0));
    }
    for (int k = 0; k < 9; ++k) t.dct4Odd[k] = static_cast<float>(2.0 * std::cos(kPi * (2 * k + 1) / 36.0));
    for (int k = 0; k < 4; ++k) {
        for (int m = 0; m < 9; ++m) t.dct9[k][m] = static_cast<float>(std::cos(kPi * (2 * k + 1) * m / 18.0));
    }
    for (int k = 0; k < 6; ++k) {
        for (int m = 0; m < 6; ++m) {
            t.cos6[k][m] = static_cast<float>(std::cos(kPi / 6.0 * (m + 0.5) * (k + 0.5)));
        }
    }
    for (int level = 1; level <= 4; ++level) {
        const int n = 1 << level;
        for (int k = 0; k < n / 2; ++k) {
            t.dctTwiddle[level][k] = static_cast<float>(2.0 * std::cos(kPi * (2 * k + 1) / (2.0 * n)));
        }
    }
    for (int k = 0; k < 16; ++k) {
        for (int m = 0; m < 16; ++m) {
            t.dctOdd32[k][m] = static_cast<float>(std::cos(kPi * (2 * k + 1) * (2 * m + 1) / 64.0));
        }
    }
    for (int position = 0; position < 7; ++position) {
        const double angle = position * kPi / 12.0;
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        t.intensityMpeg1[position][0] = static_cast<float>(s / (s + c));
        t.intensityMpeg1[position][1] = static_cast<float>(c / (s + c));
    }
    for (int scale = 0; scale < 2; ++scale) {
        const double base = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
        for (int position = 0; position < 32; ++position) {
            double left = 1.0;
            double right = 1.0;
            if (position & 1) left = std::pow(base, (position + 1) / 2);
            else right = std::pow(base, position / 2);
            t.intensityMpeg2[scale][position][0] = static_cast<float>(left);
            t.intensityMpeg2[scale][position][1] = static_cast<float>(right);
        }
    }
    for (int index = 0; index < 9; ++index) tables_buildLayouts(t, index, index >= 3);

    int used = 0;
    for (int i = 0; i < 32; ++i) {
        const tables::HuffmanSource& source = tables::kPairTables[i];
        HuffmanTable& table = t.pairTables[i];
        table.linbits = source.linbits;
        if (source.size == 0) {
            table.root = -1;
            table.rootBits = 0;
            continue;
        }
        // Tables 16 to 23 and 24 to 31 share their codes and differ in linbits.
        if (i > 16 && source.codes == tables::kPairTables[i - 1].codes) {
            table.root = t.pairTables[i - 1].root;
            table.rootBits = t.pairTables[i - 1].rootBits;
            continue;
        }
        table.root = used;
        table.rootBits = tables_buildHuffman(t, used, source, true);
    }
    for (int i = 0; i < 2; ++i) {
        HuffmanTable& table = t.quadTables[i];
        table.linbits = 0;
        table.root = used;
        table.rootBits = tables_buildHuffman(t, used, tables::kQuadTables[i], false);
    }
}

const DecoderTables& tables_get() {
    static const DecoderTables* const built = [] {
        static DecoderTables t;
        tables_build(t);
        return &t;
    }();
    return *built;
}

// --- input queue ------------------------------------------------------------

bool queue_append(Decoder& d, const uint8_t* input, size_t length) {
    auto* piece = static_cast<InputPiece*>(std::malloc(sizeof(InputPiece)));
    if (!piece) return false;
    piece->data = static_cast<uint8_t*>(std::malloc(length));
    if (!piece->data) {
        std::free(piece);
        return false;
    }
    std::memcpy(piece->data, input, length);
    piece->length = length;
    piece->position = 0;
    piece->next = nullptr;
    if (d.lastPiece) d.lastPiece->next = piece;
    else d.firstPiece = piece;
    d.lastPiece = piece;
    d.queuedBytes += length;
    return true;
}

// Moves `count` queued bytes to `out`; the caller has checked they are there.
void queue_take(Decoder& d, uint8_t* out, size_t count) {
    while (count > 0) {
        InputPiece* piece = d.firstPiece;
        const size_t n = std::min(count, piece->length - piece->position);
        std::memcpy(out, piece->data + piece->position, n);
        out += n;
        count -= n;
        piece->position += n;
        d.queuedBytes -= n;
        if (piece->position == piece->length) {
            d.firstPiece = piece->next;
            if (!d.firstPiece) d.lastPiece = nullptr;
            std::free(piece->data);
            std::free(piece);
        }
    }
}

// --- header -----------------------------------------------------------------

int L3_decodeFrame(Decoder& d, uint8_t* output, size_t* produced);

bool hdr_decode(uint32_t word, FrameHeader& h) {
    if ((word >> 21) != 0x7FF) return false;
    const int version = (word >> 19) & 3;  // 0: 2.5 extension, 1: reserved, 2: MPEG-2, 3: MPEG-1
    if (version == 1) return false;
    h.word = word;
    h.extension25 = version == 0;
    h.lowSamplingFrequency = version != 3;
    h.layer = 4 - static_cast<int>((word >> 17) & 3);
    h.protection = ((word >> 16) & 1) == 0;
    h.bitrateIndex = (word >> 12) & 15;
    h.samplingIndex = (word >> 10) & 3;
    h.padding = (word >> 9) & 1;
    h.privateBit = (word >> 8) & 1;
    h.channelMode = (word >> 6) & 3;
    h.modeExtension = (word >> 4) & 3;
    h.copyright = (word >> 3) & 1;
    h.original = (word >> 2) & 1;
    h.emphasis = word & 3;
    h.channels = h.channelMode == 3 ? 1 : 2;
    if (h.layer != 3) return false;
    if (h.samplingIndex == 3 || h.bitrateIndex == 0 || h.bitrateIndex == 15) return false;
    h.tableIndex = h.extension25 ? h.samplingIndex + 6 : h.samplingIndex + 3 * h.lowSamplingFrequency;
    return true;
}

int hdr_frameLength(const FrameHeader& h) {
    const int bitrate = kBitrates[h.lowSamplingFrequency][h.bitrateIndex];
    const int frequency = kSamplingFrequencies[h.tableIndex] << h.lowSamplingFrequency;
    return 144000 * bitrate / frequency + h.padding - 4;
}

// --- bit reading ------------------------------------------------------------

// Reads up to 24 bits at the decoder's bit pointer.
unsigned bits_read(Decoder& d, int count) {
    if (count == 0) return 0;
    const uint8_t* p = d.bitPointer;
    const uint32_t word = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                          (static_cast<uint32_t>(p[2]) << 8) | p[3];
    const unsigned value = (word << d.bitOffset) >> (32 - count);
    const int total = d.bitOffset + count;
    d.bitPointer += total >> 3;
    d.bitOffset = total & 7;
    return value;
}

// A 64-bit window on the main data for the Huffman decoder. Past `end` it
// reads zeros.
struct BitCache {
    uint64_t bits;  // the next `count` bits, most significant first
    int count;
    const uint8_t* next;
    const uint8_t* end;
    long zerosRead;  // bytes read past `end`
};

inline void cache_refill(BitCache& c) {
    if (c.end - c.next >= 8) {
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word = (word << 8) | c.next[i];
        c.bits |= word >> c.count;
        const int bytes = (63 - c.count) >> 3;
        c.next += bytes;
        c.count += bytes * 8;
    } else {
        while (c.count <= 56) {
            if (c.next < c.end) c.bits |= static_cast<uint64_t>(*c.next++) << (56 - c.count);
            else ++c.zerosRead;
            c.count += 8;
        }
    }
}

inline void cache_skip(BitCache& c, int count) {
    c.bits <<= count;
    c.count -= count;
}

inline unsigned cache_read(BitCache& c, int count) {
    const unsigned value = static_cast<unsigned>(c.bits >> (64 - count));
    cache_skip(c, count);
    return value;
}

// Bit position from `base`, for comparison with the granule's end.
inline long cache_position(const BitCache& c, const uint8_t* base) {
    return (static_cast<long>(c.next - base) + c.zerosRead) * 8 - c.count;
}

inline uint32_t cache_decode(const BitCache& c, const uint32_t* pool, const HuffmanTable& table) {
    const uint32_t peek = static_cast<uint32_t>(c.bits >> 32);
    uint32_t entry = pool[table.root + (peek >> (32 - table.rootBits))];
    if (entry & kHuffmanLink) {
        const int subBits = entry & 15;
        entry = pool[((entry >> 4) & 0x7FFFFFF) + ((peek << table.rootBits) >> (32 - subBits))];
    }
    return entry;
}

// --- side information --------------------------------------------------------

struct GranuleInfo {
    int part23Length;
    int bigValues;
    int globalGain;
    int scalefacCompress;
    int blockType;
    int mixed;
    int tableSelect[3];
    int subblockGain[3];
    int region0Count;
    int region1Count;
    int preflag;
    int scalefacScale;
    int count1Table;
};

struct SideInfo {
    int mainDataBegin;
    int scfsi[2][4];
    GranuleInfo granule[2][2];
};

bool side_read(Decoder& d, SideInfo& si) {
    const FrameHeader& h = d.header;
    const int channels = h.channels;
    const bool lsf = h.lowSamplingFrequency != 0;
    si.mainDataBegin = static_cast<int>(bits_read(d, lsf ? 8 : 9));
    bits_read(d, lsf ? channels : (channels == 1 ? 5 : 3));
    if (!lsf) {
        for (int ch = 0; ch < channels; ++ch) {
            for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = static_cast<int>(bits_read(d, 1));
        }
    }
    const int granules = lsf ? 1 : 2;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& g = si.granule[gr][ch];
            g.part23Length = static_cast<int>(bits_read(d, 12));
            g.bigValues = std::min(static_cast<int>(bits_read(d, 9)), 288);
            g.globalGain = static_cast<int>(bits_read(d, 8));
            g.scalefacCompress = static_cast<int>(bits_read(d, lsf ? 9 : 4));
            if (bits_read(d, 1)) {
                g.blockType = static_cast<int>(bits_read(d, 2));
                g.mixed = static_cast<int>(bits_read(d, 1));
                if (g.blockType == 0) return false;
                for (int r = 0; r < 2; ++r) g.tableSelect[r] = static_cast<int>(bits_read(d, 5));
                g.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<int>(bits_read(d, 3));
                g.region0Count = g.blockType == 2 && !g.mixed ? 8 : 7;
                g.region1Count = 36;  // region 1 reaches the end of the big values
            } else {
                g.blockType = 0;
                g.mixed = 0;
                for (int r = 0; r < 3; ++r) g.tableSelect[r] = static_cast<int>(bits_read(d, 5));
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = 0;
                g.region0Count = static_cast<int>(bits_read(d, 4));
                g.region1Count = static_cast<int>(bits_read(d, 3));
            }
            g.preflag = lsf ? 0 : static_cast<int>(bits_read(d, 1));
            g.scalefacScale = static_cast<int>(bits_read(d, 1));
            g.count1Table = static_cast<int>(bits_read(d, 1));
            for (int r = 0; r < 3; ++r) {
                const int select = g.tableSelect[r];
                if (select == 4 || select == 14) return false;
            }
        }
    }
    return true;
}

// --- scale factors -----------------------------------------------------------

struct ScaleFactors {
    int longBands[22];       // band 21 has none and stays 0
    int shortBands[13][3];   // band 12 likewise
    // The largest value each factor could take (2^bits - 1); the intensity
    // position of that value means "no intensity" in MPEG-2.
    int longMax[22];
    int shortMax[13][3];
};

BlockKind blockKind(const GranuleInfo& g) {
    if (g.blockType != 2) return kLongBlocks;
    return g.mixed ? kMixedBlocks : kShortBlocks;
}

void sf_readMpeg1(Decoder& d, const GranuleInfo& g, const int* scfsi, int granule,
                  ScaleFactors& sf) {
    const int slen1 = kScaleFactorLengths[0][g.scalefacCompress];
    const int slen2 = kScaleFactorLengths[1][g.scalefacCompress];
    const BlockKind kind = blockKind(g);
    if (kind == kLongBlocks) {
        static const int groupStart[5] = {0, 6, 11, 16, 21};
        for (int group = 0; group < 4; ++group) {
            const int bits = group < 2 ? slen1 : slen2;
            for (int b = groupStart[group]; b < groupStart[group + 1]; ++b) {
                sf.longMax[b] = (1 << bits) - 1;
                // With scfsi the second granule keeps the first one's factors.
                if (granule == 1 && scfsi[group]) continue;
                sf.longBands[b] = static_cast<int>(bits_read(d, bits));
            }
        }
        return;
    }
    int firstShort = 0;
    if (kind == kMixedBlocks) {
        for (int b = 0; b < 8; ++b) {
            sf.longBands[b] = static_cast<int>(bits_read(d, slen1));
            sf.longMax[b] = (1 << slen1) - 1;
        }
        firstShort = 3;
    }
    for (int b = firstShort; b < 12; ++b) {
        const int bits = b < 6 ? slen1 : slen2;
        for (int w = 0; w < 3; ++w) {
            sf.shortBands[b][w] = static_cast<int>(bits_read(d, bits));
            sf.shortMax[b][w] = (1 << bits) - 1;
        }
    }
}

// MPEG-2 scale factors; returns the preflag and sets the intensity scale.
int sf_readMpeg2(Decoder& d, const GranuleInfo& g, bool intensityChannel, ScaleFactors& sf,
                 int& intensityScale) {
    int lengths[4] = {0, 0, 0, 0};
    int partitionClass;
    int preflag = 0;
    int compress = g.scalefacCompress;
    if (intensityChannel) {
        intensityScale = compress & 1;
        compress >>= 1;
        if (compress < 180) {
            partitionClass = 3;
            lengths[0] = compress / 36;
            lengths[1] = (compress % 36) / 6;
            lengths[2] = compress % 6;
        } else if (compress < 244) {
            partitionClass = 4;
            compress -= 180;
            lengths[0] = (compress % 64) >> 4;
            lengths[1] = (compress % 16) >> 2;
            lengths[2] = compress % 4;
        } else {
            partitionClass = 5;
            compress -= 244;
            lengths[0] = compress / 3;
            lengths[1] = compress % 3;
        }
    } else if (compress < 400) {
        partitionClass = 0;
        lengths[0] = (compress >> 4) / 5;
        lengths[1] = (compress >> 4) % 5;
        lengths[2] = (compress % 16) >> 2;
        lengths[3] = compress % 4;
    } else if (compress < 500) {
        partitionClass = 1;
        compress -= 400;
        lengths[0] = (compress >> 2) / 5;
        lengths[1] = (compress >> 2) % 5;
        lengths[2] = compress % 4;
    } else {
        partitionClass = 2;
        compress -= 500;
        lengths[0] = compress / 3;
        lengths[1] = compress % 3;
        preflag = 1;
    }
    const BlockKind kind = blockKind(g);
    const uint8_t* sizes = kPartitionSizes[partitionClass][kind];
    // Factors in bit-stream order: long bands first (all of them, or the
    // mixed block's six), then short bands window by window.
    const int longCount = kind == kLongBlocks ? 21 : kind == kMixedBlocks ? 6 : 0;
    int slot = 0;
    for (int p = 0; p < 4; ++p) {
        const int bits = lengths[p];
        for (int n = 0; n < sizes[p]; ++n, ++slot) {
            const int value = static_cast<int>(bits_read(d, bits));
            const int max = (1 << bits) - 1;
            if (slot < longCount) {
                sf.longBands[slot] = value;
                sf.longMax[slot] = max;
            } else {
                const int s = slot - longCount + (kind == kMixedBlocks ? 9 : 0);
                sf.shortBands[s / 3][s % 3] = value;
                sf.shortMax[s / 3][s % 3] = max;
            }
        }
    }
    return preflag;
}

// --- Huffman decoding and requantisation --------------------------------------

struct ChannelData {
    float xr[576];
    int nonzero;  // lines from here on are zero
    BlockKind kind;
    int blockType;
};

void L3_fillGains(const DecoderTables& t, const BandLayout& layout, const GranuleInfo& g,
                  const ScaleFactors& sf, int preflag, float* lineGain) {
    const int shift = g.scalefacScale ? 4 : 2;
    int line = 0;
    for (int r = 0; r < layout.runs; ++r) {
        const int band = layout.band[r];
        const int w = layout.window[r];
        int q;
        if (w == 3) {
            q = g.globalGain - 210 - shift * (sf.longBands[band] + preflag * kPretab[band]);
        } else {
            q = g.globalGain - 210 - 8 * g.subblockGain[w] - shift * sf.shortBands[band][w];
        }
        const float gain = t.gain[q - kGainMin];
        for (int i = 0; i < layout.width[r]; ++i) lineGain[line + i] = gain;
        line += layout.width[r];
    }
}

// Decodes the spectrum of one granule and channel from `cache` up to bit
// `end` (counted from `base`).
void L3_huffman(const DecoderTables& t, const GranuleInfo& g, int tableIndex, BitCache& cache, const uint8_t* base, long end, const float* lineGain,
                ChannelData& out) {
    const uint16_t* longEdges = kLongBandEdges[tableIndex];
    int regionEnd[3];
    const int bigEnd = g.bigValues * 2;
    if (g.blockType == 2 && !g.mixed) {
        regionEnd[0] = 3 * kShortBandEdges[tableIndex][3];
        regionEnd[1] = 576;
    } else if (g.blockType != 0) {
        regionEnd[0] = longEdges[8];
        regionEnd[1] = 576;
    } else {
        regionEnd[0] = longEdges[std::min(g.region0Count + 1, 22)];
        regionEnd[1] = longEdges[std::min(g.region0Count + g.region1Count + 2, 22)];
    }
    regionEnd[2] = 576;

    const float* pow43 = t.pow43;
    const uint32_t* pool = t.huffmanPool;
    float* xr = out.xr;
    int i = 0;
    for (int r = 0; r < 3; ++r) {
        const int stop = std::min(regionEnd[r], bigEnd);
        if (i >= stop) continue;
        const HuffmanTable& table = t.pairTables[g.tableSelect[r]];
        if (table.root < 0) {
            std::fill(xr + i, xr + stop, 0.0f);
            i = stop;
            continue;
        }
        const int linbits = table.linbits;
        for (; i < stop; i += 2) {
            cache_refill(cache);
            const uint32_t entry = cache_decode(cache, pool, table);
            cache_skip(cache, (entry >> 8) & 31);
            int x = (entry >> 4) & 15;
            int y = entry & 15;
            float vx = 0.0f;
            float vy = 0.0f;
            if (x) {
                if (x == 15 && linbits) x += static_cast<int>(cache_read(cache, linbits));
                vx = pow43[x] * lineGain[i];
                if (cache_read(cache, 1)) vx = -vx;
            }
            if (y) {
                if (y == 15 && linbits) y += static_cast<int>(cache_read(cache, linbits));
                vy = pow43[y] * lineGain[i + 1];
                if (cache_read(cache, 1)) vy = -vy;
            }
            xr[i] = vx;
            xr[i + 1] = vy;
        }
    }

    const HuffmanTable& quad = t.quadTables[g.count1Table];
    while (i + 4 <= 576 && cache_position(cache, base) < end) {
        cache_refill(cache);
        const uint32_t entry = cache_decode(cache, pool, quad);
        cache_skip(cache, (entry >> 8) & 31);
        for (int k = 0; k < 4; ++k) {
            float v = 0.0f;
            if (entry & (8u >> k)) {
                v = lineGain[i + k];
                if (cache_read(cache, 1)) v = -v;
            }
            xr[i + k] = v;
        }
        // A quadruple that runs past the granule's end is not part of it.
        if (cache_position(cache, base) > end) {
            std::fill(xr + i, xr + i + 4, 0.0f);
            break;
        }
        i += 4;
    }
    std::fill(xr + i, xr + 576, 0.0f);
    out.nonzero = i;
}

// --- stereo -----------------------------------------------------------------

void stereo_midSide(float* left, float* right, int from, int to) {
    const float scale = 0.70710678118654752f;
    for (int i = from; i < to; ++i) {
        const float m = left[i];
        const float s = right[i];
        left[i] = (m + s) * scale;
        right[i] = (m - s) * scale;
    }
}

struct IntensityContext {
    const DecoderTables* tables;
    bool lsf;
    bool midSide;
    int intensityScale;
};

// One band (or one window of a short band) in the intensity region.
void stereo_intensityBand(const IntensityContext& c, float* left, float* right, int from, int to,
                          int position, int maxPosition) {
    const float* ratio = nullptr;
    if (c.lsf) {
        if (position != maxPosition) ratio = c.tables->intensityMpeg2[c.intensityScale][position];
    } else if (position < 7) {
        ratio = c.tables->intensityMpeg1[position];
    }
    if (!ratio) {
        if (c.midSide) stereo_midSide(left, right, from, to);
        return;
    }
    for (int i = from; i < to; ++i) {
        const float v = left[i];
        left[i] = v * ratio[0];
        right[i] = v * ratio[1];
    }
}

void stereo_intensity(const IntensityContext& c, int tableIndex, ChannelData& l, ChannelData& r,
                      const ScaleFactors& sf) {
    const uint16_t* longEdges = kLongBandEdges[tableIndex];
    const uint16_t* shortEdges = kShortBandEdges[tableIndex];
    float* left = l.xr;
    float* right = r.xr;
    int last = r.nonzero - 1;
    while (last >= 0 && right[last] == 0.0f) --last;

    if (r.kind == kLongBlocks) {
        int band = 0;
        while (band < 22 && longEdges[band] <= last) ++band;
        if (c.midSide) stereo_midSide(left, right, 0, longEdges[band]);
        for (int b = band; b < 22; ++b) {
            const int source = std::min(b, 20);
            stereo_intensityBand(c, left, right, longEdges[b], longEdges[b + 1],
                                 sf.longBands[source], sf.longMax[source]);
        }
        return;
    }

    // Short bands, window by window, in bit-stream order.
    const int firstShort = r.kind == kMixedBlocks ? 3 : 0;
    bool shortPartSilent = true;
    for (int w = 0; w < 3; ++w) {
        int band = 12;
        for (; band >= firstShort; --band) {
            const int width = shortEdges[band + 1] - shortEdges[band];
            const int from = 3 * shortEdges[band] + w * width;
            bool any = false;
            for (int i = from; i < from + width; ++i) any = any || right[i] != 0.0f;
            if (any) break;
        }
        const int firstIntensity = band + 1;
        if (band >= firstShort) shortPartSilent = false;
        for (int b = firstShort; b < 13; ++b) {
            const int width = shortEdges[b + 1] - shortEdges[b];
            const int from = 3 * shortEdges[b] + w * width;
            if (b < firstIntensity) {
                if (c.midSide) stereo_midSide(left, right, from, from + width);
                continue;
            }
            const int source = std::min(b, 11);
            stereo_intensityBand(c, left, right, from, from + width, sf.shortBands[source][w],
                                 sf.shortMax[source][w]);
        }
    }
    if (r.kind != kMixedBlocks) return;
    // The long bands of a mixed block take part only when every window of the
    // short part is silent.
    const int longBands = c.lsf ? 6 : 8;
    int band = 0;
    if (!shortPartSilent) {
        band = longBands;
    } else {
        while (band < longBands && longEdges[band] <= last) ++band;
    }
    if (c.midSide) stereo_midSide(left, right, 0, longEdges[band]);
    for (int b = band; b < longBands; ++b) {
        stereo_intensityBand(c, left, right, longEdges[b], longEdges[b + 1], sf.longBands[b],
                             sf.longMax[b]);
    }
}

// --- hybrid filter bank -------------------------------------------------------

void hybrid_alias(const DecoderTables& t, float* xr, int boundaries) {
    for (int sb = 1; sb <= boundaries; ++sb) {
        float* lo = xr + 18 * sb - 1;
        float* hi = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float a = lo[-i];
            const float b = hi[i];
            lo[-i] = a * t.aliasCs[i] - b * t.aliasCa[i];
            hi[i] = b * t.aliasCs[i] + a * t.aliasCa[i];
        }
    }
}

// The hybrid filter bank works on all subbands at once: arrays of
// [line or time slot][subband], the inner loops running over subbands.
using Lanes = float[32];

// 9-point DCT-II: out[m] = sum over k of in[k] cos(pi (2k+1) m / 18), using
// the symmetry of lines k and 8-k.
void hybrid_dct9(const DecoderTables& t, const Lanes* in, Lanes* out, int from, int to) {
    Lanes sum[4];
    Lanes difference[4];
    for (int k = 0; k < 4; ++k) {
        for (int s = from; s < to; ++s) {
            sum[k][s] = in[k][s] + in[8 - k][s];
            difference[k][s] = in[k][s] - in[8 - k][s];
        }
    }
    for (int m = 0; m < 9; ++m) {
        const Lanes* terms = m & 1 ? difference : sum;
        // Line 4 meets cos(pi m / 2): 1, 0, -1, 0, ...
        const float middle = m & 1 ? 0.0f : (m & 2 ? -1.0f : 1.0f);
        for (int s = from; s < to; ++s) {
            out[m][s] = middle * in[4][s] + terms[0][s] * t.dct9[0][m] + terms[1][s] * t.dct9[1][m] +
                        terms[2][s] * t.dct9[2][m] + terms[3][s] * t.dct9[3][m];
        }
    }
}

// 18-point DCT-IV, y[m] = sum over k of x[k] cos(pi (2m+1) (2k+1) / 72).
// Twiddled by 2 cos(pi (2k+1) / 72), the input's DCT-II gives y[m] + y[m-1];
// that DCT-II of 18 splits into two of 9 the same way.
void hybrid_dct4(const DecoderTables& t, const Lanes* x, Lanes* y, int from, int to) {
    Lanes even[9];
    Lanes odd[9];
    for (int k = 0; k < 9; ++k) {
        for (int s = from; s < to; ++s) {
            const float a = x[k][s] * t.dct4Twiddle[k];
            const float b = x[17 - k][s] * t.dct4Twiddle[17 - k];
            even[k][s] = a + b;
            odd[k][s] = (a - b) * t.dct4Odd[k];
        }
    }
    Lanes evenOut[9];
    Lanes oddOut[9];
    hybrid_dct9(t, even, evenOut, from, to);
    hybrid_dct9(t, odd, oddOut, from, to);
    Lanes z[18];
    for (int s = from; s < to; ++s) {
        z[0][s] = evenOut[0][s];
        z[1][s] = 0.5f * oddOut[0][s];
    }
    for (int m = 1; m < 9; ++m) {
        for (int s = from; s < to; ++s) {
            z[2 * m][s] = evenOut[m][s];
            z[2 * m + 1][s] = oddOut[m][s] - z[2 * m - 1][s];
        }
    }
    for (int s = from; s < to; ++s) y[0][s] = 0.5f * z[0][s];
    for (int m = 1; m < 18; ++m) {
        for (int s = from; s < to; ++s) y[m][s] = z[m][s] - y[m - 1][s];
    }
}

// 36-point inverse transforms of subbands [from, to), windowed and
// overlapped.
void hybrid_long(const DecoderTables& t, const Lanes* in, const float* window, Lanes* overlap, Lanes* out,
                 int from, int to) {
    Lanes y[18];
    hybrid_dct4(t, in, y, from, to);
    for (int i = 0; i < 9; ++i) {
        for (int s = from; s < to; ++s) {
            out[i][s] = overlap[i][s] + window[i] * y[9 + i][s];
            out[9 + i][s] = overlap[9 + i][s] - window[9 + i] * y[17 - i][s];
            overlap[i][s] = -window[18 + i] * y[8 - i][s];
            overlap[9 + i][s] = -window[27 + i] * y[i][s];
        }
    }
}

// Three 12-point transforms per subband, one per short window (inputs
// interleaved by window), overlapped.
void hybrid_short(const DecoderTables& t, const Lanes* in, Lanes* overlap, Lanes* out, int from, int to) {
    Lanes z[36];
    for (int i = 0; i < 36; ++i) {
        for (int s = from; s < to; ++s) z[i][s] = 0.0f;
    }
    const float* window = t.imdctWindow[2];
    for (int w = 0; w < 3; ++w) {
        Lanes y[6];
        for (int m = 0; m < 6; ++m) {
            for (int s = from; s < to; ++s) y[m][s] = 0.0f;
        }
        for (int k = 0; k < 6; ++k) {
            for (int m = 0; m < 6; ++m) {
                const float c = t.cos6[k][m];
                for (int s = from; s < to; ++s) y[m][s] += in[3 * k + w][s] * c;
            }
        }
        Lanes* dst = z + 6 + 6 * w;
        for (int i = 0; i < 3; ++i) {
            for (int s = from; s < to; ++s) {
                dst[i][s] += window[i] * y[3 + i][s];
                dst[3 + i][s] -= window[3 + i] * y[5 - i][s];
                dst[6 + i][s] -= window[6 + i] * y[2 - i][s];
                dst[9 + i][s] -= window[9 + i] * y[i][s];
            }
        }
    }
    for (int i = 0; i < 18; ++i) {
        for (int s = from; s < to; ++s) {
            out[i][s] = overlap[i][s] + z[i][s];
            overlap[i][s] = z[18 + i][s];
        }
    }
}

// Runs the hybrid filter bank of one channel: `samples[slot][subband]` for
// the polyphase synthesis.
void hybrid_run(const DecoderTables& t, int tableIndex, bool lsf, ChannelData& c, Lanes* overlap,
                Lanes* samples) {
    float* xr = c.xr;
    int limit = c.nonzero;
    int longSubbands = 32;
    if (c.kind != kLongBlocks) {
        const uint16_t* shortEdges = kShortBandEdges[tableIndex];
        const int mixedEnd = c.kind == kMixedBlocks ? kLongBandEdges[tableIndex][lsf ? 6 : 8] : 0;
        longSubbands = mixedEnd / 18;
        if (limit > mixedEnd) {
            // Reordering moves lines within their band only.
            int band = 0;
            while (3 * shortEdges[band + 1] < limit) ++band;
            limit = 3 * shortEdges[band + 1];
            float reordered[576];
            const uint16_t* source = t.shortReorder[tableIndex];
            for (int i = mixedEnd; i < limit; ++i) reordered[i] = xr[source[i]];
            std::copy(reordered + mixedEnd, reordered + limit, xr + mixedEnd);
        }
    }
    const int used = (limit + 17) / 18;
    const int aliasBoundaries = std::min(longSubbands - 1, used);
    if (aliasBoundaries > 0) hybrid_alias(t, xr, aliasBoundaries);
    // The butterflies reach one subband beyond the last nonzero line.
    const int active = std::max(used, aliasBoundaries > 0 ? aliasBoundaries + 1 : 0);
    const int longEnd = std::min(active, longSubbands);

    Lanes in[18];
    for (int k = 0; k < 18; ++k) {
        for (int s = 0; s < active; ++s) in[k][s] = xr[18 * s + k];
    }
    if (longEnd > 0) {
        const float* window = t.imdctWindow[c.kind == kLongBlocks ? c.blockType : 0];
        hybrid_long(t, in, window, overlap, samples, 0, longEnd);
    }
    if (active > longEnd) hybrid_short(t, in, overlap, samples, longEnd, active);
    for (int i = 0; i < 18; ++i) {
        for (int s = active; s < 32; ++s) {
            samples[i][s] = overlap[i][s];
            overlap[i][s] = 0.0f;
        }
    }
    // Odd subbands come out frequency-inverted: every other sample negated.
    for (int i = 1; i < 18; i += 2) {
        for (int s = 1; s < 32; s += 2) samples[i][s] = -samples[i][s];
    }
}

// --- polyphase synthesis ------------------------------------------------------

// The 18 time slots of a granule, side by side: the synthesis DCT runs on
// all of them at once.
constexpr int kSlots = 18;
constexpr int kSlotVectors = (kSlots + 3) / 4;
using Slots = Float4[kSlotVectors];

inline float& slotValue(Slots& s, int slot) { return reinterpret_cast<float*>(s)[slot]; }

// out[m] = sum over k of in[k] cos(pi (2k+1) m / 2N), split into halves:
// the even outputs are the DCT of the folded sums, the odd ones follow from
// the DCT of the twiddled differences by a recurrence.
template <int N>
void synth_dct(const DecoderTables& t, const Slots* in, Slots* out) {
    if constexpr (N == 1) {
        for (int q = 0; q < kSlotVectors; ++q) out[0][q] = in[0][q];
    } else {
        constexpr int kHalf = N / 2;
        constexpr int kLevel = N == 2 ? 1 : N == 4 ? 2 : N == 8 ? 3 : 4;
        Slots sum[kHalf];
        Slots difference[kHalf];
        for (int k = 0; k < kHalf; ++k) {
            const float twiddle = t.dctTwiddle[kLevel][k];
            for (int q = 0; q < kSlotVectors; ++q) {
                const Float4 a = in[k][q];
                const Float4 b = in[N - 1 - k][q];
                sum[k][q] = a + b;
                difference[k][q] = (a - b) * twiddle;
            }
        }
        Slots even[kHalf];
        Slots odd[kHalf];
        synth_dct<kHalf>(t, sum, even);
        synth_dct<kHalf>(t, difference, odd);
        for (int m = 0; m < kHalf; ++m) {
            for (int q = 0; q < kSlotVectors; ++q) out[2 * m][q] = even[m][q];
        }
        for (int q = 0; q < kSlotVectors; ++q) out[1][q] = odd[0][q] * 0.5f;
        for (int m = 1; m < kHalf; ++m) {
            for (int q = 0; q < kSlotVectors; ++q) out[2 * m + 1][q] = odd[m][q] - out[2 * m - 1][q];
        }
    }
}

// The 32-point DCT of the synthesis. Its odd half is summed directly: the
// recurrence above, 16 steps long here, would add audible rounding noise.
void synth_dct32(const DecoderTables& t, const Slots* in, Slots* out) {
    Slots sum[16];
    Slots difference[16];
    for (int k = 0; k < 16; ++k) {
        for (int q = 0; q < kSlotVectors; ++q) {
            sum[k][q] = in[k][q] + in[31 - k][q];
            difference[k][q] = in[k][q] - in[31 - k][q];
        }
    }
    Slots even[16];
    synth_dct<16>(t, sum, even);
    for (int m = 0; m < 16; ++m) {
        Float4 acc[kSlotVectors] = {};
        for (int k = 0; k < 16; ++k) {
            const float c = t.dctOdd32[k][m];
            for (int q = 0; q < kSlotVectors; ++q) acc[q] += difference[k][q] * c;
        }
        for (int q = 0; q < kSlotVectors; ++q) {
            out[2 * m][q] = even[m][q];
            out[2 * m + 1][q] = acc[q];
        }
    }
}

// Rounds to the nearest 16-bit value, clamping and counting what lies outside.
void synth_toPcm(const float* in, int16_t* out, unsigned long& clipped) {
    int count = 0;
    for (int j = 0; j < 32; ++j) {
        float v = in[j];
        count += v > 32767.0f;
        count += v < -32768.0f;
        v = v < -32768.0f ? -32768.0f : v;
        v = v > 32767.0f ? 32767.0f : v;
        // Adding 1.5 * 2^23 rounds to a whole number, which then converts exactly.
        out[j] = static_cast<int16_t>(static_cast<int>(v + 12582912.0f) - 12582912);
    }
    clipped += static_cast<unsigned long>(count);
}

// The window reads 64 values per step; each row below holds one of them for
// the 15 steps before this granule and then for its 18, oldest first, so
// that the 18 slots of a granule are filtered side by side.
constexpr int kHistory = 15;
constexpr int kRowLength = kHistory + 4 * kSlotVectors + 1;
using Row = float[kRowLength];

inline void storeSlots(float* row, const Slots& values, float sign) {
    for (int q = 0; q < kSlotVectors; ++q) store4(row + 4 * q, values[q] * sign);
}

// Filters the 18 time slots of one channel into PCM, `stride` samples apart.
void synth_run(Decoder& d, int ch, const Lanes* samples, uint8_t* output, int stride) {
    const DecoderTables& t = *d.tables;
    Slots subbands[32] = {};
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int sb = 0; sb < 32; ++sb) slotValue(subbands[sb], slot) = samples[slot][sb];
    }
    Slots x[32];
    synth_dct32(t, subbands, x);

    // Rows 0..31 and 32..63: the two halves of the 64 values, from the DCT's
    // symmetries.
    Row rows[64];
    float (*history)[kHistory] = d.synthesis[ch];
    for (int r = 0; r < 64; ++r) std::memcpy(rows[r], history[r], sizeof history[r]);
    const Slots zero = {};
    for (int j = 0; j < 16; ++j) {
        storeSlots(rows[j] + kHistory, x[16 + j], 1.0f);
        storeSlots(rows[32 + j] + kHistory, x[16 - j], -1.0f);
    }
    storeSlots(rows[16] + kHistory, zero, 1.0f);
    storeSlots(rows[48] + kHistory, x[0], -1.0f);
    for (int j = 17; j < 32; ++j) {
        storeSlots(rows[j] + kHistory, x[48 - j], -1.0f);
        storeSlots(rows[32 + j] + kHistory, x[j - 16], -1.0f);
    }
    for (int r = 0; r < 64; ++r) std::memcpy(history[r], rows[r] + kSlots, sizeof history[r]);

    // The 512-tap window: slot s reads the 16 steps up to its own, the first
    // half of a step at even ages, the second at odd ones.
    Slots acc[32];
    for (int j = 0; j < 32; ++j) {
        Float4 sum[kSlotVectors] = {};
        for (int n = 0; n < 16; ++n) {
            const float w = t.window[32 * n + j];
            const float* row = rows[(n & 1) * 32 + j] + kHistory - n;
            for (int q = 0; q < kSlotVectors; ++q) sum[q] += w * load4(row + 4 * q);
        }
        for (int q = 0; q < kSlotVectors; ++q) acc[j][q] = sum[q];
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        float values[32];
        for (int j = 0; j < 32; ++j) values[j] = slotValue(acc[j], slot);
        int16_t pcm[32];
        synth_toPcm(values, pcm, d.clippedSamples);
        uint8_t* dst = output + static_cast<size_t>(slot) * 32 * stride * 2;
        for (int j = 0; j < 32; ++j) {
            dst[j * stride * 2] = static_cast<uint8_t>(pcm[j] & 0xFF);
            dst[j * stride * 2 + 1] = static_cast<uint8_t>((pcm[j] >> 8) & 0xFF);
        }
    }
}

// --- frame --------------------------------------------------------------------

int L3_decodeFrame(Decoder& d, uint8_t* output, size_t* produced) {
    const DecoderTables& t = *d.tables;
    const FrameHeader& h = d.header;
    const bool lsf = h.lowSamplingFrequency != 0;
    const int channels = h.channels;
    uint8_t* buffer = d.bitstream[d.bufferNumber ^ 1];
    const uint8_t* previous = d.bitstream[d.bufferNumber];

    SideInfo si;
    std::memset(&si, 0, sizeof si);
    if (!side_read(d, si)) return -1;
    const int sideBytes = lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    const int mainStart = kFrameOffset + (h.protection ? 2 : 0) + sideBytes;
    const int mainEnd = kFrameOffset + d.frameLength;
    if (mainStart > mainEnd) return -1;

    const int backStep = si.mainDataBegin;
    const int available = d.previousFrameLength < 0 ? 0 : d.reservoirEnd - d.reservoirStart;
    const int carried = std::min(backStep, available);
    std::memcpy(buffer + mainStart - carried, previous + d.reservoirEnd - carried, static_cast<size_t>(carried));
    const int granules = lsf ? 1 : 2;
    if (backStep > available) {
        // The main data begin in bytes this decoder never saw (a stream cut
        // at the front): the frame plays as silence and its own bytes stay
        // in the reservoir for the frames after it.
        d.reservoirStart = mainStart - carried;
        d.reservoirEnd = mainEnd;
        *produced = static_cast<size_t>(granules) * 576 * channels * 2;
        std::memset(output, 0, *produced);
        return 0;
    }
    const int dataStart = mainStart - backStep;
    d.reservoirStart = dataStart;
    d.reservoirEnd = mainEnd;
    std::memset(buffer + mainEnd, 0, kZeroPadding);

    long needed = 0;
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) needed += si.granule[gr][ch].part23Length;
    }
    if (static_cast<long>(dataStart) * 8 + needed > static_cast<long>(mainEnd) * 8) return -1;

    const bool midSide = h.channelMode == 1 && (h.modeExtension & 2);
    const bool intensity = h.channelMode == 1 && (h.modeExtension & 1);
    ScaleFactors sf[2];
    std::memset(sf, 0, sizeof sf);
    ChannelData data[2];
    float lineGain[576];
    float samples[18][32];
    long granuleStart = static_cast<long>(dataStart) * 8;
    const int stride = channels;

    for (int gr = 0; gr < granules; ++gr) {
        int intensityScale = 0;
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleInfo& g = si.granule[gr][ch];
            ScaleFactors& factors = sf[ch];
            if (g.blockType == 2) {
                // Factors of a short granule do not carry over through scfsi.
                std::memset(&factors, 0, sizeof factors);
            }
            d.bitPointer = buffer + (granuleStart >> 3);
            d.bitOffset = static_cast<int>(granuleStart & 7);
            int preflag = g.preflag;
            if (lsf) {
                preflag = sf_readMpeg2(d, g, intensity && ch == 1, factors, intensityScale);
            } else {
                sf_readMpeg1(d, g, si.scfsi[ch], gr, factors);
            }
            const long end = granuleStart + g.part23Length;
            const long part3Start = static_cast<long>(d.bitPointer - buffer) * 8 + d.bitOffset;
            ChannelData& c = data[ch];
            c.kind = blockKind(g);
            c.blockType = g.blockType;
            L3_fillGains(t, t.layouts[h.tableIndex][c.kind], g, factors, preflag, lineGain);
            if (part3Start >= end) {
                // The scale factors used up the granule: no spectrum follows.
                std::fill(c.xr, c.xr + 576, 0.0f);
                c.nonzero = 0;
            } else {
                BitCache cache{0, 0, buffer + (part3Start >> 3), buffer + mainEnd, 0};
                cache_refill(cache);
                cache_skip(cache, static_cast<int>(part3Start & 7));
                L3_huffman(t, g, h.tableIndex, cache, buffer, end, lineGain, c);
            }
            granuleStart = end;
        }

        if (channels == 2 && (midSide || intensity)) {
            ChannelData& l = data[0];
            ChannelData& r = data[1];
            if (intensity) {
                const IntensityContext context{&t, lsf, midSide, intensityScale};
                stereo_intensity(context, h.tableIndex, l, r, sf[1]);
                l.nonzero = r.nonzero = 576;
            } else {
                const int to = std::max(l.nonzero, r.nonzero);
                stereo_midSide(l.xr, r.xr, 0, to);
                l.nonzero = r.nonzero = to;
            }
        }

        uint8_t* pcm = output + static_cast<size_t>(gr) * 576 * channels * 2;
        for (int ch = 0; ch < channels; ++ch) {
            hybrid_run(t, h.tableIndex, lsf, data[ch], d.overlap[ch], samples);
            synth_run(d, ch, samples, pcm + ch * 2, stride);
        }
    }
    *produced = static_cast<size_t>(granules) * 576 * channels * 2;
    return 0;
}

}  // namespace

// --- interface -----------------------------------------------------------------

int start(Decoder& decoder) {
    std::memset(&decoder, 0, sizeof decoder);
    decoder.previousFrameLength = -1;
    decoder.tables = &tables_get();
    return 1;
}

int decode(Decoder& d, const uint8_t* input, size_t length, uint8_t* output, size_t capacity,
           size_t* produced) {
    *produced = 0;
    if (capacity < kMinOutputCapacity) return -1;
    if (input && length > 0 && !queue_append(d, input, length)) return -1;
    if (d.frameLength == 0) {
        if (d.queuedBytes < 4) return 1;
        uint8_t bytes[4];
        queue_take(d, bytes, 4);
        const uint32_t word = (static_cast<uint32_t>(bytes[0]) << 24) |
                              (static_cast<uint32_t>(bytes[1]) << 16) |
                              (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
        if (!hdr_decode(word, d.header)) return -1;
        const int length = hdr_frameLength(d.header);
        if (length <= 0 || length > kMaxFrameLength) return -1;
        d.frameLength = length;
        d.layerRoutine = L3_decodeFrame;
    }
    if (d.queuedBytes < static_cast<size_t>(d.frameLength)) return 1;

    uint8_t* buffer = d.bitstream[d.bufferNumber];
    d.bufferNumber ^= 1;
    queue_take(d, buffer + kFrameOffset, static_cast<size_t>(d.frameLength));
    d.bitPointer = buffer + kFrameOffset;
    d.bitOffset = 0;
    if (d.header.protection) bits_read(d, 16);
    const int result = d.layerRoutine(d, output, produced);
    if (result < 0) {
        // The reservoir is no longer trustworthy.
        d.previousFrameLength = -1;
        d.frameLength = 0;
        *produced = 0;
        return -1;
    }
    d.previousFrameLength = d.frameLength;
    d.frameLength = 0;
    return 0;
}

void end(Decoder& decoder) {
    InputPiece* piece = decoder.firstPiece;
    while (piece) {
        InputPiece* next = piece->next;
        std::free(piece->data);
        std::free(piece);
        piece = next;
    }
    decoder.firstPiece = decoder.lastPiece = nullptr;
    decoder.queuedBytes = 0;
}

}  // namespace corvane::jingle
