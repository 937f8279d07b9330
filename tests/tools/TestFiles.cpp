#include "tests/tools/TestFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace corvane::render::test {

void put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}
void put64(Bytes& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, std::optional<uint16_t> blockAlign) {
    const uint16_t align = blockAlign.value_or(static_cast<uint16_t>(channels * bits / 8));
    Bytes body;
    put16(body, tag);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * align);
    put16(body, align);
    put16(body, bits);
    return body;
}

Bytes extensibleFmtBody(uint16_t subTag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t validBits) {
    Bytes body = fmtBody(0xFFFE, channels, rate, bits);
    put16(body, 22);
    put16(body, validBits);
    put32(body, channels == 1 ? 0x4 : 0x3);
    put32(body, subTag);
    for (const uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        body.push_back(b);
    return body;
}

Bytes riffWave(const std::vector<Chunk>& chunks, std::optional<uint32_t> riffSize) {
    Bytes content;
    for (const Chunk& chunk : chunks) {
        content.insert(content.end(), chunk.id.begin(), chunk.id.end());
        put32(content, chunk.declaredSize.value_or(static_cast<uint32_t>(chunk.body.size())));
        content.insert(content.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) content.push_back(0);
    }
    Bytes file{'R', 'I', 'F', 'F'};
    put32(file, riffSize.value_or(static_cast<uint32_t>(content.size() + 4)));
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

Bytes pcmSamples(const std::vector<int32_t>& samples, uint16_t bits) {
    Bytes out;
    for (const int32_t s : samples)
        for (int shift = 0; shift < bits; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(s) >> shift));
    return out;
}

Bytes floatSamples(const std::vector<double>& samples, uint16_t bits) {
    Bytes out;
    for (const double s : samples) {
        if (bits == 32) {
            const float f = static_cast<float>(s);
            uint32_t v;
            std::memcpy(&v, &f, sizeof v);
            put32(out, v);
        } else {
            uint64_t v;
            std::memcpy(&v, &s, sizeof v);
            put64(out, v);
        }
    }
    return out;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempFolder::TempFolder() {
    char pattern[] = "/tmp/corvane-render-test.XXXXXX";
    folder_ = mkdtemp(pattern);
}

TempFolder::~TempFolder() { std::filesystem::remove_all(folder_); }

std::vector<std::string> TempFolder::files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    return names;
}

CommandResult runCommand(const std::vector<std::string>& argv) {
    // Output goes through files, so that neither pipe can fill up and stall the child.
    TempFolder folder;
    const std::string outPath = folder.path("out"), errPath = folder.path("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    CommandResult result;
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    const Bytes out = readBytes(outPath), err = readBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

bool haveSox() { return runCommand({"sox", "--version"}).status == 0; }

}  // namespace corvane::render::test
