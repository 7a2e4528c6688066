#include "platform/posix/posix_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace zemt {

namespace {

int OpenProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// Without a pidfd the end of the child is noticed by polling this often.
constexpr int kFallbackStepMilliseconds = 10;

}  // namespace

PosixChildProcess::PosixChildProcess(pid_t pid, int readEnd)
    : pid_(pid), processFd_(OpenProcessFd(pid)), readEnd_(readEnd) {}

PosixChildProcess::~PosixChildProcess() {
    // Only an error in the middle of a run gets here with the child alive:
    // let it finish (never interrupt a flash), draining its output meanwhile.
    char discard[4096];
    while (!Reap()) {
        if (Wait(kFallbackStepMilliseconds * 10) == WaitResult::Failed) break;
        while (Read(discard, sizeof discard) > 0) {
        }
    }
    if (processFd_ >= 0) close(processFd_);
    close(readEnd_);
}

bool PosixChildProcess::Reap() {
    if (reaped_) return true;
    int wstatus = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &wstatus, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return false;
    reaped_ = true;
    if (result < 0) {
        status_ = ExitStatus{};
    } else if (WIFEXITED(wstatus)) {
        status_ = ExitStatus{ExitStatus::Kind::Exited, WEXITSTATUS(wstatus)};
    } else if (WIFSIGNALED(wstatus)) {
        status_ = ExitStatus{ExitStatus::Kind::Signalled, WTERMSIG(wstatus)};
    }
    return true;
}

ChildProcess::WaitResult PosixChildProcess::Wait(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (Reap()) return WaitResult::Ended;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return WaitResult::TimedOut;

        pollfd fds[2];
        nfds_t count = 0;
        if (processFd_ >= 0) fds[count++] = pollfd{processFd_, POLLIN, 0};
        if (!pipeEnded_) fds[count++] = pollfd{readEnd_, POLLIN, 0};
        const int timeout = processFd_ >= 0 ? static_cast<int>(left.count())
                                            : std::min<int>(static_cast<int>(left.count()),
                                                            kFallbackStepMilliseconds);
        const int ready = poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) return WaitResult::Failed;
        if (Reap()) return WaitResult::Ended;
        // Output waits: end the wait early so it is read at once.
        if (!pipeEnded_ && ready > 0 && fds[count - 1].revents != 0) return WaitResult::TimedOut;
    }
}

size_t PosixChildProcess::Read(char* buffer, size_t capacity) {
    if (pipeEnded_) return 0;
    for (;;) {
        const ssize_t count = read(readEnd_, buffer, capacity);
        if (count > 0) return static_cast<size_t>(count);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        pipeEnded_ = true;  // end of the output, or a read error
        return 0;
    }
}

namespace {

class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

std::unique_ptr<ChildProcess> PosixChildLauncher::Start(const std::vector<Text>& arguments,
                                                       Text& failureReason) {
    if (arguments.empty()) {
        failureReason = "no program was named";
        return nullptr;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failureReason = std::strerror(errno);
        return nullptr;
    }

    SpawnSettings settings;
    posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDERR_FILENO);
    // The child starts with default signal handling and nothing blocked,
    // whatever the window's toolkit set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&settings.attributes, &none);
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const Text& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &settings.actions, &settings.attributes,
                                   argv.data(), environ);
    close(pipeEnds[1]);  // only the child writes: the pipe ends when the child does
    if (error != 0) {
        close(pipeEnds[0]);
        failureReason = std::strerror(error);
        return nullptr;
    }
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    return std::make_unique<PosixChildProcess>(pid, pipeEnds[0]);
}

}  // namespace zemt
