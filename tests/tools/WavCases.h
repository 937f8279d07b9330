// Input files the render tool must refuse, each with the words its error names.
#pragma once

#include <optional>
#include <vector>

#include "tests/tools/TestFiles.h"

namespace corvane::render::test {

struct MalformedWav {
    const char* name;
    std::optional<Bytes> file;  // none: the file does not exist
    const char* reason;
};

std::vector<MalformedWav> malformedWavCases();

}  // namespace corvane::render::test
