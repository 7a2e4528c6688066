/*
 * Builds the run logs' folder path from LOCALAPPDATA, giving none when it is unset, empty or too
 * long; creates nothing on disk.
 */
#include "platform/win32/win32_run_log_folder.h"

#include <windows.h>

namespace zemt {

std::optional<std::filesystem::path> Win32RunLogFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::filesystem::path(folder) / L"ZEMT Riro Firmware Updater";
}

}  // namespace zemt
