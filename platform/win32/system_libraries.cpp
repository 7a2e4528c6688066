#include "platform/win32/system_libraries.h"

#include <string>

#include "platform/win32/win32_system_text.h"

namespace zemt {

void LoadDllsFromTheSystemOnly() {
    // Looked up at run time: Windows 7 has it only with update KB2533623.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    SetDefaultDllDirectoriesFunction setDefault = nullptr;
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (FindFunction(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories", setDefault))
        setDefault(kSearchSystem32);
    SetDllDirectoryW(L"");  // where it is not: at least never the working folder
}

HMODULE SystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    // Its own imports are looked for beside it, in the system folder.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

Text OwnFolder() {
    const Text own = OwnProgramPath();
    return own.substr(0, own.find_last_of("\\/"));
}

Text AvrdudeFolder() { return OwnFolder() + "\\avrdude"; }

}  // namespace zemt
