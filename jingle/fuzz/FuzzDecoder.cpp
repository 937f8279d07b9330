// Feeds arbitrary bytes to the push decoder in pieces of varying size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "jingle/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::jingle::Decoder decoder{};
    corvane::jingle::start(decoder);
    uint8_t output[corvane::jingle::kMinOutputCapacity];
    // Pieces of pseudo-random length, so that frames arrive cut anywhere.
    uint32_t cut = static_cast<uint32_t>(size);
    size_t at = 0;
    while (at < size) {
        cut = cut * 1103515245u + 12345u;
        const size_t piece = 1 + (cut >> 16) % 700;
        const size_t length = piece < size - at ? piece : size - at;
        const uint8_t* input = data + at;
        at += length;
        size_t given = length;
        for (;;) {
            size_t produced = 0;
            const int result = corvane::jingle::decode(decoder, input, given, output, sizeof output, &produced);
            input = nullptr;
            given = 0;
            if (result != 0) break;
            if (produced > sizeof output) std::abort();
        }
    }
    corvane::jingle::end(decoder);
    return 0;
}
