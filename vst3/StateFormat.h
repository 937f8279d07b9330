// The bytes of Corvane's VST 3 state. Component state: a format version,
// the current program and the bank of 64 programs, each a 24-byte name and
// its 50 values, the current one with the live values. Controller state:
// the format version alone, the place for what a view keeps. Numbers are
// little-endian 32-bit words, values IEEE floats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/Programs.h"

namespace corvane {

constexpr uint32_t kStateVersion = 1;

struct SavedState {
    int32_t program = 0;
    std::array<OrvoProgram, kNumPrograms> programs;
};

constexpr size_t kComponentStateSize = 4 + 4 + kNumPrograms * (kProgramNameSize + 4 * kNumParams);
constexpr size_t kControllerStateSize = 4;

std::vector<uint8_t> encodeComponentState(const SavedState& state);
// False, with `state` untouched, unless the bytes are exactly a state of this
// version: a program 0..63, terminated names and values 0..1.
bool decodeComponentState(const std::vector<uint8_t>& bytes, SavedState& state);

std::vector<uint8_t> encodeControllerState();
bool isControllerState(const std::vector<uint8_t>& bytes);

}  // namespace corvane
