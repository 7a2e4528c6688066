#pragma once
// Where the run logs live on Linux, $XDG_STATE_HOME (by default
// ~/.local/state) in a folder named after the product, and the system they
// name in each record.
#include <filesystem>
#include <optional>

#include "common/text.h"

namespace zemt {

std::optional<std::filesystem::path> PosixRunLogFolder();
// The kernel's name, release and machine, as uname gives them.
Text PosixSystemName();

}  // namespace zemt
