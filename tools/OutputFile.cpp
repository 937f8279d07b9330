#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace corvane::render {

namespace {

// The temporary file an interrupt must remove; a fixed buffer, because the
// signal handler may only use async-signal-safe calls.
char pendingPath[4096];
std::atomic<bool> pendingSet{false};

extern "C" void removePendingAndExit(int signal) {
    if (pendingSet.load()) unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watchForInterrupts(const std::string& path) {
    if (path.size() >= sizeof pendingPath) return;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    pendingSet.store(true);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, removePendingAndExit);
}

void stopWatching() {
    pendingSet.store(false);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& path, std::string& error) {
    discard();
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "is a folder";
        return false;
    }
    path_ = path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::string("cannot create a file next to it: ") + std::strerror(errno);
        return false;
    }
    temporaryPath_ = name.data();
    // mkstemp makes the file private; give it the permissions a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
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
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        error = std::string("cannot write: ") + std::strerror(errno);
        discard();
        return false;
    }
    temporaryPath_.clear();
    stopWatching();
    return true;
}

void OutputFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryPath_.empty()) {
        stopWatching();
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace corvane::render
