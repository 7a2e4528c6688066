#include "platform/win32/win32_run_log.h"

#include <windows.h>

namespace zemt {

std::optional<std::filesystem::path> Win32RunLogFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::filesystem::path(folder) / L"ZEMT Riro Firmware Updater";
}

std::tm Win32LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

}  // namespace zemt
