#include "vst3/StateFormat.h"

#include <cstring>

namespace corvane {

namespace {

void putWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

uint32_t wordAt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t bitsOf(float v) {
    uint32_t w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}

float floatOf(uint32_t w) {
    float v;
    std::memcpy(&v, &w, sizeof v);
    return v;
}

}  // namespace

std::vector<uint8_t> encodeComponentState(const SavedState& state) {
    std::vector<uint8_t> out;
    out.reserve(kComponentStateSize);
    putWord(out, kStateVersion);
    putWord(out, static_cast<uint32_t>(state.program));
    for (const OrvoProgram& program : state.programs) {
        out.insert(out.end(), program.name, program.name + kProgramNameSize);
        for (const float v : program.values) putWord(out, bitsOf(v));
    }
    return out;
}

bool decodeComponentState(const std::vector<uint8_t>& bytes, SavedState& state) {
    if (bytes.size() != kComponentStateSize || wordAt(bytes.data()) != kStateVersion) return false;
    SavedState read;
    const uint8_t* p = bytes.data() + 4;
    read.program = static_cast<int32_t>(wordAt(p));
    if (read.program < 0 || read.program >= kNumPrograms) return false;
    p += 4;
    for (OrvoProgram& program : read.programs) {
        if (std::memchr(p, '\0', kProgramNameSize) == nullptr) return false;
        std::memcpy(program.name, p, kProgramNameSize);
        p += kProgramNameSize;
        for (float& v : program.values) {
            v = floatOf(wordAt(p));
            p += 4;
            if (!(v >= 0.0f && v <= 1.0f)) return false;
        }
    }
    state = read;
    return true;
}

std::vector<uint8_t> encodeControllerState() {
    std::vector<uint8_t> out;
    putWord(out, kStateVersion);
    return out;
}

bool isControllerState(const std::vector<uint8_t>& bytes) {
    return bytes.size() == kControllerStateSize && wordAt(bytes.data()) == kStateVersion;
}

}  // namespace corvane
