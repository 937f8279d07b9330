#include "tools/OutputFile.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace corvane::files {

namespace {

#if defined(_WIN32)
constexpr int kBinary = _O_BINARY;
int removeFile(const char* path) { return _unlink(path); }
#else
constexpr int kBinary = 0;
int removeFile(const char* path) { return unlink(path); }
#endif

constexpr int kInterrupts[] = {SIGINT, SIGTERM,
#if defined(SIGHUP)
                               SIGHUP
#endif
};

// The temporary file an interrupt must remove; a fixed buffer, because the
// signal handler may only use async-signal-safe calls.
char pendingPath[4096];
std::atomic<bool> pendingSet{false};

extern "C" void removePendingAndExit(int signal) {
    if (pendingSet.load()) removeFile(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchForInterrupts(const std::string& path) {
    if (path.size() >= sizeof pendingPath) return;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pendingSet.store(true);
    for (const int signal : kInterrupts) std::signal(signal, removePendingAndExit);
}

void stopWatching() {
    pendingSet.store(false);
    for (const int signal : kInterrupts) std::signal(signal, SIG_DFL);
}

std::string randomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string suffix(8, ' ');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

// A new file, never an existing one; with the permissions any new file gets.
int createExclusive(const std::filesystem::path& target, std::string& created) {
    const std::string stem = (target.parent_path() / ("." + target.filename().string() + ".")).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = stem + randomSuffix();
        const int fd = open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBinary, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::openDirectly(const std::string& path, std::string& error) {
    if (path == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        stream_ = stdout;
        return true;
    }
    stream_ = std::fopen(path.c_str(), "wb");
    if (!stream_) error = std::string("cannot write: ") + std::strerror(errno);
    return stream_ != nullptr;
}

bool OutputFile::create(const std::string& path, std::string& error) {
    discard();
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (std::filesystem::is_directory(status)) {
        error = "is a folder";
        return false;
    }
    path_ = path;
    if (path == "-" || (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)))
        return openDirectly(path, error);
    std::string created;
    const int fd = createExclusive(path, created);
    if (fd < 0) {
        error = std::string("cannot create a file next to it: ") + std::strerror(errno);
        return false;
    }
    temporaryPath_ = created;
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        error = std::string("cannot write: ") + std::strerror(errno);
        close(fd);
        discard();
        return false;
    }
    watchForInterrupts(temporaryPath_);
    return true;
}

bool OutputFile::commit(std::string& error) {
    const bool closed = stream_ == stdout ? std::fflush(stream_) == 0 && !std::ferror(stream_)
                                          : std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed) {
        error = std::string("cannot write: ") + std::strerror(errno);
        discard();
        return false;
    }
    if (writesDirectly()) return true;
    // Replaces an existing file in one step, also on Windows, where std::rename refuses to.
    std::error_code renameError;
    std::filesystem::rename(temporaryPath_, path_, renameError);
    if (renameError) {
        error = "cannot write: " + renameError.message();
        discard();
        return false;
    }
    temporaryPath_.clear();
    stopWatching();
    return true;
}

void OutputFile::discard() {
    if (stream_ && stream_ != stdout) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryPath_.empty()) {
        stopWatching();
        removeFile(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace corvane::files
