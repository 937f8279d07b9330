// The factory programs as the DirectX host lists and loads them: the 61
// programs of the plug-in's factory table, named "[NN] name", with their
// values in the published units of the media parameters. Selecting one sets
// its 50 values; there is no current program and no program memory.
#pragma once

#include <array>
#include <cstdint>

#include "dx/kit/ComTypes.h"
#include "params/Parameters.h"
#include "params/Programs.h"

namespace corvane::dx {

constexpr int32_t kDxProgramNameSize = 64;

struct DxProgram {
    char name[kDxProgramNameSize];  // zero-terminated and zero-padded
    std::array<float, kNumParams> values;
};

// Program 0..60.
const DxProgram& dxProgram(int32_t number);

// IProgramList's three methods.
HRESULT programCount(int32_t* count);
// The name with its terminating zero, cut to fit a buffer of the given
// number of characters (S_OK also when it had to be cut).
HRESULT programName(int32_t number, WCHAR* buffer, int32_t characters);
HRESULT selectProgram(IMediaParams& params, int32_t number);

}  // namespace corvane::dx
