#pragma once
// Where the run logs live on Linux, $XDG_STATE_HOME (by default
// ~/.local/state) in a folder named after the product, and the local time
// their names and start times are given in.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

namespace zemt {

std::optional<std::filesystem::path> PosixRunLogFolder();
std::tm PosixLocalTime(std::chrono::system_clock::time_point when);

}  // namespace zemt
