#pragma once
// Holds off SIGHUP, SIGTERM and SIGINT while a firmware update runs: such a
// signal is then noted and taken like a close of the window, so the flash
// goes on to its verdict. Outside an update they end the program as always.

#include <signal.h>

namespace zemt {

// The signals held off during an update; a child starts with them at their defaults.
inline constexpr int kUpdateHeldSignals[] = {SIGHUP, SIGTERM, SIGINT};

class PosixSignalGuard {
public:
    // Installs the handlers once per process; gives a file descriptor that
    // becomes readable when a signal was held off.
    static int Install();
    static void SetUpdateRunning(bool running);
    // Takes the notes of held-off signals; true if there was one.
    static bool TakeHeldSignal();
};

}  // namespace zemt
