/*
 * Works out two independent facts for the run logs: a folder path built from the environment, and
 * a system name asked of ntdll at run time. Neither function keeps state or touches the disk, and
 * each has a fallback: no path at all, or the bare word "Windows".
 */
#include "platform/win32/win32_run_log.h"

#include <windows.h>

#include <string>

namespace zemt {

std::optional<std::filesystem::path> Win32RunLogFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    // Zero means unset or empty; when the buffer is too small the call returns the size needed, so
    // a long value is refused, not cut short.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::filesystem::path(folder) / L"ZEMT Riro Firmware Updater";
}

Text Win32SystemName() {
    // GetVersionEx answers with the manifest's newest system; ntdll's own
    // RtlGetVersion with the real one.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void (*)()>(ntdll ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr));
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    Text name = "Windows";
    if (rtlGetVersion && rtlGetVersion(&version) == 0)
        name += " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
                std::to_string(version.dwBuildNumber);
    using WineVersionFunction = const char*(__cdecl*)();
    const auto wineVersion = reinterpret_cast<WineVersionFunction>(
        reinterpret_cast<void (*)()>(ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr));
    if (wineVersion) name += Text(" (Wine ") + wineVersion() + ")";
    return name;
}

}  // namespace zemt
