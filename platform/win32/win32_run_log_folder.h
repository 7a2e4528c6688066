#pragma once
// Where the run logs live on Windows: %LOCALAPPDATA%, in a folder named
// after the product.
#include <filesystem>
#include <optional>

namespace zemt {

std::optional<std::filesystem::path> Win32RunLogFolder();

}  // namespace zemt
