#include "platform/posix/posix_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_signal_guard.h"
#include "command/program_search.h"
#include "words/catalogue.h"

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
    if (!reaped_) Reap();
    if (processFd_ >= 0) close(processFd_);
    close(readEnd_);
}

bool PosixChildProcess::Reap() {
    if (reaped_) return true;
    siginfo_t info{};
    int looked;
    do {
        looked = waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT);
    } while (looked < 0 && errno == EINTR);
    if (looked == 0 && info.si_pid == 0) return false;  // still running
    // Ended, and not reaped yet, so its group's number is still its own:
    // whatever it started and left behind is ended with it.
    if (looked == 0) kill(-pid_, SIGKILL);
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
    // With a process descriptor, waitpid is asked only once poll says the
    // child has ended: a wait that times out costs one system call. Even a
    // wait of no time looks once.
    for (;;) {
        if (reaped_ || (processFd_ < 0 && Reap())) return WaitResult::Ended;
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());

        pollfd fds[2];
        nfds_t count = 0;
        if (processFd_ >= 0) fds[count++] = pollfd{processFd_, POLLIN, 0};
        if (!pipeEnded_) fds[count++] = pollfd{readEnd_, POLLIN, 0};
        const int timeout =
            processFd_ >= 0 ? static_cast<int>(left) : std::min<int>(static_cast<int>(left), kFallbackStepMilliseconds);
        const int ready = poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR) return WaitResult::Failed;
        const bool mayHaveEnded = processFd_ < 0 || (ready > 0 && fds[0].revents != 0);
        if (mayHaveEnded && Reap()) return WaitResult::Ended;
        // Output waits: end the wait early so it is read at once.
        if (!pipeEnded_ && ready > 0 && fds[count - 1].revents != 0) return WaitResult::TimedOut;
        if (left == 0) return WaitResult::TimedOut;
    }
}

void PosixChildProcess::End(Ending how) {
    if (reaped_) return;
    // The child leads a process group of its own: the signal reaches
    // everything it started too.
    kill(-pid_, how == Ending::Asked ? SIGTERM : SIGKILL);
}

WaitPoints PosixChildProcess::Waitable() const { return {pipeEnded_ ? -1 : readEnd_, reaped_ ? -1 : processFd_}; }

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

bool IsExecutableFile(const Text& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

Text FindProgram(const Text& name, const char* searchPath, Text& failureReason) {
    if (name.find('/') != Text::npos) return name;  // named by its path: no search
    const PathRules rules{[](const Text& folder) { return folder[0] == '/'; },
                          [](const Text& folder, const Text& file) { return folder + "/" + file; }, IsExecutableFile};
    const ProgramSearch search = SearchFolders(SplitList(searchPath ? searchPath : "", ':'), name, rules);
    if (search.found.empty())
        failureReason = search.searched.empty() ? Say(Message::PathNamesNoFolder)
                                                : Say(Message::NotInPath, {{"folders", Joined(search.searched, ", ")}});
    return search.found;
}

}  // namespace

std::unique_ptr<ChildProcess> PosixChildLauncher::StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                                          Text& failureReason) {
    if (arguments.empty()) {
        failureReason = Say(Message::NoProgramNamed);
        return nullptr;
    }
    Text program = FindProgram(arguments[0], std::getenv("PATH"), failureReason);
    if (program.empty()) return nullptr;
    // The child changes folder before it starts: a program named by a path
    // relative to the updater's folder is named in full.
    if (!workingFolder.empty() && program[0] != '/') {
        char here[4096];
        if (!getcwd(here, sizeof here)) {
            failureReason = std::strerror(errno);
            return nullptr;
        }
        program = Text(here) + "/" + program;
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
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&settings.actions, workingFolder.c_str());
    // A flash is never cut off halfway. The child gets a process group of its
    // own, so a terminal's hang-up or Ctrl+C never reaches it, and it starts
    // with SIGPIPE ignored, so that even if the updater dies it finishes its
    // write and verify. An ignored signal passes to a child only by
    // inheritance, and the updater itself never needs SIGPIPE.
    static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int number : kUpdateHeldSignals) sigaddset(&defaults, number);
    posix_spawnattr_setsigmask(&settings.attributes, &none);
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setpgroup(&settings.attributes, 0);
    posix_spawnattr_setflags(&settings.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    for (const Text& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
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
