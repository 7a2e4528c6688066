/*
 * Works out the log's folder from the environment and the system's name from uname, afresh on each
 * call and without creating anything on disk.
 */
#include "platform/posix/posix_support_log_place.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace zemt {

std::optional<std::filesystem::path> PosixSupportLogPlace::Path() const {
    constexpr char kProductFolder[] = "zemt-riro-firmware-updater";
    // A relative XDG_STATE_HOME is to be ignored, as the XDG rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::filesystem::path(state) / kProductFolder;
    const char* home = std::getenv("HOME");
    // HOME=/home/user gives /home/user/.local/state/zemt-riro-firmware-updater.
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / kProductFolder;
    // With neither variable an absolute path, there is no place for a log.
    return std::nullopt;
}

Text PosixSupportLogPlace::SystemName() const {
    utsname system{};
    if (uname(&system) != 0) return "POSIX";
    return Text(system.sysname) + " " + system.release + " " + system.machine;
}

}  // namespace zemt
