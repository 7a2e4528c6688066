/*
 * Supplies the support log with a folder path taken from the user's environment and a system name
 * put together from ntdll's functions. Both methods keep nothing between calls and answer a
 * failure with a plainer result instead of an error.
 */
#include "platform/win32/win32_support_log_place.h"

#include <windows.h>

#include <string>

#include "platform/win32/system_libraries.h"

namespace zemt {

std::optional<std::filesystem::path> Win32SupportLogPlace::Path() const {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder, MAX_PATH);
    // A value of 259 characters still fits with its terminator; for a longer one the call returns
    // the room needed, which this test catches.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::filesystem::path(folder) / L"ZEMT Riro Firmware Updater";
}

Text Win32SupportLogPlace::SystemName() const {
    // GetVersionEx answers with the manifest's newest system; ntdll's own
    // RtlGetVersion with the real one.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    LONG(WINAPI * rtlGetVersion)(OSVERSIONINFOW*) = nullptr;
    FindFunction(ntdll, "RtlGetVersion", rtlGetVersion);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    Text name = "Windows";
    // Zero is the success status; on any other, or without the function, the name stays "Windows"
    // with no number.
    if (rtlGetVersion && rtlGetVersion(&version) == 0) {
        const char* separator = " ";  // "Windows 10.0.19045"
        for (const DWORD part : {version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber}) {
            name.append(separator).append(std::to_string(part));
            separator = ".";
        }
    }
    const char*(__cdecl * wineVersion)() = nullptr;
    FindFunction(ntdll, "wine_get_version", wineVersion);
    if (wineVersion) name.append(" (Wine ").append(wineVersion()).append(")");
    return name;
}

}  // namespace zemt
