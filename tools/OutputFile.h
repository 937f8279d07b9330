// An output file that appears under its name only when complete: it is
// written to a temporary file in the same folder and renamed at the end.
// Standard output ("-") and an existing file that is not a regular file (a
// device, a FIFO) cannot be replaced; they are written directly.
#pragma once

#include <cstdio>
#include <string>

namespace corvane::files {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless commit succeeded.
    ~OutputFile();

    // False with a reason in error when the temporary file cannot be made.
    bool create(const std::string& path, std::string& error);
    bool writesDirectly() const { return temporaryPath_.empty(); }
    std::FILE* stream() const { return stream_; }
    // Closes the temporary file and renames it to the final name; flushes
    // and closes a file written directly.
    bool commit(std::string& error);

private:
    bool openDirectly(const std::string& path, std::string& error);
    void discard();

    std::string path_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
};

}  // namespace corvane::files
