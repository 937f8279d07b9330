// jingle-convert IN.mp3 OUT.wav: decodes a Layer III stream into a wave file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jingle/convert.h"

namespace {

constexpr int kFailure = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "jingle-convert: %s\n", message.c_str());
    return kFailure;
}

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes next to the target and renames, so that no half-written file is
// left behind.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<size_t>(n);
    }
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (done < bytes.size() || !closed) {
        error = std::strerror(done < bytes.size() ? writeErrno : errno);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: jingle-convert IN.mp3 OUT.wav");
    const char* in = argv[1];
    const std::string out = argv[2];
    std::vector<uint8_t> stream;
    if (!readFile(in, stream)) {
        return fail(std::string("cannot read ") + in + ": " + std::strerror(errno));
    }
    std::vector<uint8_t> image;
    switch (jingle::convert(stream.data(), stream.size(), image)) {
        case jingle::ConvertStatus::ok:
            break;
        case jingle::ConvertStatus::noFrames:
            return fail(std::string(in) + ": no MPEG-1 or MPEG-2 audio frames found");
        case jingle::ConvertStatus::decodeError:
            return fail(std::string(in) + ": the audio stream does not decode");
        case jingle::ConvertStatus::outOfMemory:
            return fail(std::string(in) + ": out of memory");
    }
    std::string error;
    if (!writeFile(out, image, error)) return fail("cannot write " + out + ": " + error);
    return 0;
}
