// An input named on a command line: a file, or standard input for "-".
// A regular file is read at any offset; standard input, a pipe, a FIFO or a
// device only forward, the bytes in between skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace corvane::files {

class InputFile {
public:
    // False with a reason in error when it cannot be read (missing, a folder).
    bool open(const std::string& path, std::string& error);
    // The size of a regular file; unknown for streams.
    std::optional<uint64_t> size() const { return size_; }
    // Exactly `bytes` at `offset`; false at the end, on a read error, or on a
    // stream for an offset behind what was read.
    bool read(uint64_t offset, void* buffer, size_t bytes) { return readSome(offset, buffer, bytes) == bytes; }
    // Up to `bytes` at `offset`, fewer only at the end or on an error.
    size_t readSome(uint64_t offset, void* buffer, size_t bytes);

private:
    struct Closer {
        void operator()(std::FILE* file) const;
    };
    bool skipTo(uint64_t offset);

    std::unique_ptr<std::FILE, Closer> file_;
    std::optional<uint64_t> size_;
    uint64_t position_ = 0;  // of a stream
};

}  // namespace corvane::files
