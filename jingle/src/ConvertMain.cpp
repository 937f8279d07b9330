// jingle-convert IN.mp3 OUT.wav: decodes a Layer III stream into a wave file.
// "-" reads standard input or writes standard output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/DistinctFiles.h"
#include "tools/InputFile.h"
#include "tools/OutputFile.h"
#include "jingle/Convert.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kWriteFailed = 1;
// The music a player loops is a few megabytes; this is generous, and keeps
// endless input such as /dev/zero from filling the memory.
constexpr uint64_t kMaxInputBytes = 256ull << 20;
constexpr size_t kReadStep = 1 << 20;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "jingle-convert: %s\n", message.c_str());
    return status;
}

bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    corvane::files::InputFile file;
    if (!file.open(path, error)) return false;
    const std::string tooLarge = "larger than 256 MB, more than music for a player";
    if (file.size() && *file.size() > kMaxInputBytes) {
        error = tooLarge;
        return false;
    }
    while (true) {
        const size_t done = bytes.size();
        if (done > kMaxInputBytes) {
            error = tooLarge;
            return false;
        }
        bytes.resize(done + kReadStep);
        const size_t got = file.readSome(done, bytes.data() + done, kReadStep);
        bytes.resize(done + got);
        if (got < kReadStep) return true;
    }
}

// A failure to create the output is a bad argument (2); one while writing,
// such as a full disk, is a failed write (1).
int writeOutput(const std::string& path, const std::vector<uint8_t>& image) {
    corvane::files::OutputFile output;
    std::string error;
    if (!output.create(path, error)) return fail(kBadInput, "cannot write " + path + ": " + error);
    if (std::fwrite(image.data(), 1, image.size(), output.stream()) != image.size())
        return fail(kWriteFailed, path + ": cannot write: " + std::strerror(errno));
    if (!output.commit(error)) return fail(kWriteFailed, path + ": " + error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail(kBadInput, "usage: jingle-convert IN.mp3 OUT.wav (- for standard input or output)");
    const std::string in = argv[1];
    const std::string out = argv[2];
    std::string error;
    if (!corvane::files::namesDistinctFiles({{"IN.mp3", in, false}, {"OUT.wav", out, true}}, error))
        return fail(kBadInput, error);
    std::vector<uint8_t> stream;
    if (!readInput(in, stream, error)) return fail(kBadInput, in + ": " + error);
    std::vector<uint8_t> image;
    switch (corvane::jingle::convert(stream.data(), stream.size(), image)) {
        case corvane::jingle::ConvertStatus::ok:
            break;
        case corvane::jingle::ConvertStatus::noFrames:
            return fail(kBadInput, in + ": no MPEG-1 or MPEG-2 audio frames found");
        case corvane::jingle::ConvertStatus::decodeError:
            return fail(kBadInput, in + ": the audio stream does not decode");
        case corvane::jingle::ConvertStatus::outOfMemory:
            return fail(kBadInput, in + ": out of memory");
    }
    return writeOutput(out, image);
}
