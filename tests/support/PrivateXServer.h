// An X server of a test's own, for a case that ends it: Xvfb (CORVANE_XVFB)
// on a free display, which it names on a pipe once it takes connections.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace corvane::test {

class PrivateServer {
public:
    PrivateServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {CORVANE_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              nullptr};
        pid_ = fork();
        if (pid_ == 0) {
            // The server holds none of the test's own pipes, which would
            // keep a death test waiting for it.
            for (int other = 3; other < 1024; ++other)
                if (other != fds[1]) close(other);
            execv(CORVANE_XVFB, const_cast<char**>(argv));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        size_t got = 0;
        for (ssize_t n; got + 1 < sizeof number && (n = read(fds[0], number + got, 1)) == 1 && number[got] != '\n';)
            got += static_cast<size_t>(n);
        close(fds[0]);
        if (got > 0) name_ = ":" + std::string(number, got);
    }
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const std::string& name() const { return name_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace corvane::test
