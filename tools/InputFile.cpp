#include "tools/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane::files {

void InputFile::Closer::operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
}

bool InputFile::open(const std::string& path, std::string& error) {
    size_.reset();
    position_ = 0;
    if (path == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        file_.reset(stdin);
    } else {
        file_.reset(std::fopen(path.c_str(), "rb"));
    }
    struct stat info;
    if (!file_ || fstat(fileno(file_.get()), &info) != 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        file_.reset();
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read: a folder, not a regular file";
        file_.reset();
        return false;
    }
    if (S_ISREG(info.st_mode)) size_ = static_cast<uint64_t>(info.st_size);
    return true;
}

bool InputFile::skipTo(uint64_t offset) {
    char scratch[16384];
    while (position_ < offset) {
        const size_t step = static_cast<size_t>(std::min<uint64_t>(sizeof scratch, offset - position_));
        const size_t got = std::fread(scratch, 1, step, file_.get());
        position_ += got;
        if (got < step) return false;
    }
    return position_ == offset;
}

size_t InputFile::readSome(uint64_t offset, void* buffer, size_t bytes) {
    if (!file_) return 0;
    if (size_) {
        if (offset > *size_ || fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
        return std::fread(buffer, 1, bytes, file_.get());
    }
    if (!skipTo(offset)) return 0;
    const size_t got = std::fread(buffer, 1, bytes, file_.get());
    position_ += got;
    return got;
}

}  // namespace corvane::files
