/*
 * Turns signals that arrive during an update into bytes in a pipe, which an event loop can wait
 * on. OnSignal writes them, Install gives out the read end and TakeHeldSignal empties it.
 */
#include "platform/posix/posix_signal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zemt {

namespace {

std::atomic<bool> updateRunning{false};
int notePipe[2] = {-1, -1};

void OnSignal(int number) {
    if (!updateRunning.load()) {
        // No update runs: the signal does what it always does.
        signal(number, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one takes effect on return.
        raise(number);
        return;
    }
    const int saved = errno;
    const char note = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(notePipe[1], &note, 1);
    errno = saved;
}

}  // namespace

int PosixSignalGuard::Install() {
    // The pipe must exist before the handlers, which write to it; it also marks the installation
    // as done.
    if (notePipe[0] >= 0) return notePipe[0];
    if (pipe2(notePipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kUpdateHeldSignals) sigaction(number, &action, nullptr);
    return notePipe[0];
}

void PosixSignalGuard::SetUpdateRunning(bool running) { updateRunning.store(running); }

bool PosixSignalGuard::TakeHeldSignal() {
    bool held = false;
    char notes[16];
    while (notePipe[0] >= 0 && read(notePipe[0], notes, sizeof notes) > 0) held = true;
    return held;
}

}  // namespace zemt
