#pragma once
// Where the run logs live on Linux: $XDG_STATE_HOME (by default
// ~/.local/state), in a folder named after the product.
#include <filesystem>
#include <optional>

namespace zemt {

std::optional<std::filesystem::path> PosixRunLogFolder();

}  // namespace zemt
