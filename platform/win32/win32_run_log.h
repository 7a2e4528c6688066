#pragma once
// Where the run logs live on Windows, %LOCALAPPDATA% in a folder named after
// the product, and the system they name in each record.
#include <filesystem>
#include <optional>

#include "common/text.h"

namespace zemt {

std::optional<std::filesystem::path> Win32RunLogFolder();
// Windows' version, and Wine's where it runs under Wine.
Text Win32SystemName();

}  // namespace zemt
