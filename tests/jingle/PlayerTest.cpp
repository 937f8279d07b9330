// The Linux player as a program: ALSA's file plugin records what it plays
// into a FIFO that the test drains, and the test starts and stops instances.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "jingle/Convert.h"
#include "tests/jingle/Support.h"

namespace {

using Clock = std::chrono::steady_clock;
// How long a wait may take before it counts as a failure. Generous: on a
// loaded machine recording several copies of the music has taken over 10 s.
constexpr auto kTimeout = std::chrono::seconds(30);

// Drains the FIFO that the default device writes to, keeping the first
// `keep` bytes. One recording is one opening of the device.
class Recording {
public:
    Recording(const std::string& fifo, size_t keep) : keep_(keep) {
        fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) reader_ = std::thread([this] { drain(); });
    }
    ~Recording() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
    }

    bool opened() const { return fd_ >= 0; }
    size_t received() const { return received_; }
    bool ended() const { return ended_; }
    std::vector<uint8_t> kept() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

    bool waitFor(size_t bytes) const {
        return waitUntil([&] { return received_ >= bytes; });
    }
    bool waitForEnd() const {
        return waitUntil([&] { return ended_.load(); });
    }

private:
    template <typename Condition>
    static bool waitUntil(Condition condition) {
        const auto deadline = Clock::now() + kTimeout;
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void drain() {
        std::vector<uint8_t> chunk(1 << 16);
        while (!stop_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const ssize_t got = read(fd_, chunk.data(), chunk.size());
            if (got > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                const size_t room = keep_ - bytes_.size();
                bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + std::min(room, static_cast<size_t>(got)));
                received_ += static_cast<size_t>(got);
            } else if (got == 0 && received_ > 0) {
                // Only a writer that came and went hangs up a FIFO.
                ended_ = true;
                return;
            }
        }
    }

    const size_t keep_;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<size_t> received_{0};
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
};

class Player : public testing::Test {
protected:
    void SetUp() override {
        home_ = corvane::jingle::test::scratchDirectory();
        // An instance name of this test's own: neither a jingle that the user
        // plays nor another test run on the machine can meet its players.
        instance_ = "test-" + std::to_string(getpid()) + "-" + home_.substr(home_.rfind('/') + 1);
        fifo_ = home_ + "/device.fifo";
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        useDevice("{ type file; slave.pcm \"null\"; file \"" + fifo_ + "\"; format \"raw\" }");
    }

    void TearDown() override {
        for (pid_t pid : started_) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    void useDevice(const std::string& definition) {
        std::ofstream(home_ + "/.asoundrc") << "pcm.!default " << definition << "\n";
    }

    pid_t start(const char* program) { return start(program, instance_); }
    pid_t start(const char* program, const std::string& instance) {
        const std::string home = "HOME=" + home_;
        const std::string name = "JINGLE_INSTANCE=" + instance;
        char* const argv[] = {const_cast<char*>(program), nullptr};
        char* const envp[] = {const_cast<char*>(home.c_str()), const_cast<char*>(name.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, envp), 0);
        started_.push_back(pid);
        return pid;
    }

    // True when the process ended with `code` in time.
    static bool endsCleanly(pid_t pid, int code = 0) {
        const auto deadline = Clock::now() + kTimeout;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == code;
    }

    static bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

    // Starts an instance and a second start that stops it; both must end.
    void stopWithSecondStart(const char* program, pid_t first) { stopWithSecondStart(program, first, instance_); }
    void stopWithSecondStart(const char* program, pid_t first, const std::string& instance) {
        EXPECT_TRUE(endsCleanly(start(program, instance))) << "the second start did not end";
        EXPECT_TRUE(endsCleanly(first)) << "the running instance did not end";
    }

    std::string home_, instance_, fifo_;
    std::vector<pid_t> started_;
};

std::vector<uint8_t> imageSamples(const std::vector<uint8_t>& image) {
    return {image.begin() + corvane::jingle::kWaveHeaderSize, image.end()};
}

std::vector<uint8_t> convertedMusic() {
    const std::vector<uint8_t> stream = corvane::jingle::test::readFile(JINGLE_MUSIC);
    std::vector<uint8_t> image;
    EXPECT_EQ(corvane::jingle::convert(stream.data(), stream.size(), image), corvane::jingle::ConvertStatus::ok);
    return imageSamples(image);
}

struct LoopCase {
    const char* name;
    const char* program;
    std::vector<uint8_t> (*music)();
    double copies;  // how many times over the recording is checked
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class PlayerLoop : public Player, public testing::WithParamInterface<LoopCase> {};

// The device receives the music's samples over and over, each copy right
// behind the one before: no gap, no extra or missing sample.
TEST_P(PlayerLoop, RecordsTheMusicRepeatedBackToBack) {
    const LoopCase& c = GetParam();
    const std::vector<uint8_t> music = c.music();
    ASSERT_FALSE(music.empty());
    const size_t length = static_cast<size_t>(music.size() * c.copies);
    Recording recording(fifo_, length);
    ASSERT_TRUE(recording.opened());
    const pid_t player = start(c.program);
    ASSERT_TRUE(recording.waitFor(length)) << "recorded " << recording.received() << " of " << length << " bytes";
    const std::vector<uint8_t> recorded = recording.kept();
    size_t firstDifference = 0;
    while (firstDifference < length && recorded[firstDifference] == music[firstDifference % music.size()])
        ++firstDifference;
    EXPECT_EQ(firstDifference, length) << "copy " << firstDifference / music.size() << " differs at byte "
                                       << firstDifference % music.size();
    stopWithSecondStart(c.program, player);
    EXPECT_TRUE(recording.waitForEnd()) << "the device was not closed";
}

INSTANTIATE_TEST_SUITE_P(
    Music, PlayerLoop,
    testing::Values(LoopCase{"converted_stream", JINGLE_PLAYER, convertedMusic, 1.3},
                    LoopCase{"riff_resource_as_it_is", JINGLE_WAVE_PLAYER,
                             [] { return imageSamples(corvane::jingle::test::readFile(JINGLE_WAVE_MUSIC)); }, 6.0}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(Player, TwoStartsEndBothAndAThirdPlaysAgain) {
    for (int round = 0; round < 2; ++round) {
        Recording recording(fifo_, 0);
        const pid_t player = start(JINGLE_WAVE_PLAYER);
        ASSERT_TRUE(recording.waitFor(1 << 20)) << "round " << round << " plays nothing";
        stopWithSecondStart(JINGLE_WAVE_PLAYER, player);
        EXPECT_TRUE(recording.waitForEnd());
    }
}

// A start under another name is an instance of its own: it stops nothing,
// and its own second start stops only it.
TEST_F(Player, InstancesUnderOtherNamesLeaveEachOtherAlone) {
    Recording recording(fifo_, 0);
    const pid_t player = start(JINGLE_WAVE_PLAYER);
    ASSERT_TRUE(recording.waitFor(1 << 20)) << "plays nothing";
    const std::string other = instance_ + "-other";
    const pid_t silent = start(JINGLE_SILENT_PLAYER, other);
    stopWithSecondStart(JINGLE_SILENT_PLAYER, silent, other);
    EXPECT_TRUE(running(player)) << "a start under another name stopped the player";
    EXPECT_TRUE(recording.waitFor(recording.received() + (1 << 20))) << "the player stopped playing";
    stopWithSecondStart(JINGLE_WAVE_PLAYER, player);
    EXPECT_TRUE(recording.waitForEnd());
}

TEST_F(Player, RefusesAnInstanceNameThatDoesNotFit) {
    Recording recording(fifo_, 0);
    EXPECT_TRUE(endsCleanly(start(JINGLE_WAVE_PLAYER, std::string(120, 'n')), 2));
    EXPECT_EQ(recording.received(), 0u);
}

struct SilentCase {
    const char* name;
    const char* program;
    const char* device;  // empty: the recording device
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class SilentPlayer : public Player, public testing::WithParamInterface<SilentCase> {};

// Playback fails, but the instance stays so that a second start stops it.
TEST_P(SilentPlayer, StaysUntilASecondStartStopsIt) {
    const SilentCase& c = GetParam();
    if (*c.device) useDevice(c.device);
    Recording recording(fifo_, 0);
    const pid_t player = start(c.program);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(running(player));
    EXPECT_EQ(recording.received(), 0u);
    stopWithSecondStart(c.program, player);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SilentPlayer,
    testing::Values(SilentCase{"resource_is_no_music", JINGLE_SILENT_PLAYER, ""},
                    SilentCase{"no_such_device", JINGLE_PLAYER, "{ type hw; card 97 }"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

}  // namespace
