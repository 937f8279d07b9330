// jingle for Linux: plays the music built into it in an endless loop through
// ALSA. Started again, it stops the running instance and both end.
//
// The running instance holds an abstract UNIX socket named after the
// single-instance window of the Windows program. The kernel drops the name
// with the process, so a crashed instance leaves nothing stale behind.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jingle/player/LoopQueue.h"
#include "jingle/player/WaveImage.h"
#include "jingle/player/linux/AlsaOutput.h"
#include "jingle/player/linux/EmbeddedMusic.h"

namespace {

constexpr char kInstanceName[] = "QUILLON-SOUND";
constexpr char kOwnInstanceVariable[] = "JINGLE_INSTANCE";
// A start that meets an instance in the middle of starting or ending tries
// again; this bounds how often.
constexpr int kAttempts = 50;
constexpr useconds_t kRetryMicroseconds = 20000;

// The abstract name is per user, like a window on the user's desktop.
// JINGLE_INSTANCE names an instance apart from that one, so that players
// under test never meet the user's. False when the name does not fit.
bool instanceAddress(sockaddr_un& address, socklen_t& length) {
    std::string name = std::string(kInstanceName) + "/" + std::to_string(getuid());
    const char* own = std::getenv(kOwnInstanceVariable);
    if (own && *own) name += std::string("/") + own;
    // The first byte of an abstract address is 0.
    if (1 + name.size() > sizeof address.sun_path) return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

void playEmbeddedMusic(corvane::jingle::LoopQueue& loop) {
    std::vector<uint8_t> converted;
    corvane::jingle::Bytes image;
    corvane::jingle::WaveData wave;
    if (!corvane::jingle::waveImage(corvane::jingle::embeddedMusic(), converted, image) || !corvane::jingle::parseWave(image, wave)) return;
    if (!loop.stopped()) corvane::jingle::playOnAlsa(wave, loop);
}

// Plays until another start connects, then stops and lets that start end.
// Playback failures leave the instance waiting all the same.
int runInstance(int listener) {
    corvane::jingle::LoopQueue loop;
    std::thread playback(playEmbeddedMusic, std::ref(loop));
    int caller;
    do caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (caller < 0 && errno == EINTR);
    loop.stop();
    playback.join();
    // Free the name before answering, so that a start after this one plays.
    close(listener);
    if (caller >= 0) close(caller);
    return 0;
}

// Tells the running instance to stop and waits until it has.
bool stopInstance(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (connected) {
        char byte;
        while (read(fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    close(fd);
    return connected;
}

}  // namespace

int main() {
    // A device that goes away mid-write fails the write instead of ending the
    // instance, which must stay to be stopped.
    std::signal(SIGPIPE, SIG_IGN);
    sockaddr_un address;
    socklen_t length;
    if (!instanceAddress(address, length)) {
        std::fprintf(stderr, "jingle: %s is too long: the instance name %s/%u/NAME has room for %zu bytes\n",
                     kOwnInstanceVariable, kInstanceName, static_cast<unsigned>(getuid()),
                     sizeof address.sun_path - 1);
        return 2;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) return 1;
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(listener, 8) == 0)
            return runInstance(listener);
        close(listener);
        if (stopInstance(address, length)) return 0;
        usleep(kRetryMicroseconds);
    }
    return 1;
}
