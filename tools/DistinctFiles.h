// The files one command names must be distinct: an output written over an
// input, or over another output, loses it.
#pragma once

#include <string>
#include <vector>

namespace corvane::files {

struct NamedFile {
    const char* role;  // as the usage names it: "IN.wav", "--state-out"
    std::string path;
    bool written;  // an output
};

// False with a one-line reason when two of the paths are one file: an
// existing regular file under any spelling or link, or a file not yet made
// under two spellings of its folder, or two outputs are both standard
// output ("-"). Paths left empty, "-" as an input, and existing files that
// are not regular (devices, FIFOs, which take any number of readers and
// writers) take no part.
bool namesDistinctFiles(const std::vector<NamedFile>& files, std::string& error);

}  // namespace corvane::files
