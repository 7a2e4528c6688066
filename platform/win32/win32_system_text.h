#pragma once
// Paths the system hands out through its 8-bit functions, in room enough for
// any length: under the UTF-8 code page a name takes up to three bytes a
// letter, so MAX_PATH bytes are too few.
#include <windows.h>

#include <string>

#include "common/text.h"

namespace zemt {

// For the functions that give the length on success and, when the room was
// too small, the room needed (GetCurrentDirectoryA, GetTempPathA). Empty on
// a failure.
template <typename Call>
Text GrownSystemText(Call call) {
    std::string text(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = call(static_cast<DWORD>(text.size()), text.data());
        if (length == 0) return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);
    }
    return {};
}

// The updater's own program file, whole.
inline Text OwnProgramPath() {
    std::string path(MAX_PATH, '\0');
    while (path.size() <= 32768 * 3) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: more room
    }
    return {};
}

// The window's words pass as UTF-16, whatever the code page: UTF-8 text
// made wide, and wide text made UTF-8 again.
inline std::wstring WideOf(const Text& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}
inline Text Utf8Of(const std::wstring& wide) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    Text text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                            nullptr);
    return text;
}

}  // namespace zemt
