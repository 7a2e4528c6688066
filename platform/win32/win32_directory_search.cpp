#include "platform/win32/win32_directory_search.h"

#include <algorithm>

namespace zemt {

namespace {

// Every folder is skipped, whatever its other attributes.
DirectoryEntry EntryOf(const WIN32_FIND_DATAA& found) {
    return DirectoryEntry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

}  // namespace

bool Win32DirectorySearch::FindFirst(const Text& pattern, DirectoryEntry& entry) {
    Close();
    WIN32_FIND_DATAA found{};
    search_ = FindFirstFileA(pattern.c_str(), &found);
    if (search_ == INVALID_HANDLE_VALUE) return false;
    entry = EntryOf(found);
    return true;
}

bool Win32DirectorySearch::FindNext(DirectoryEntry& entry) {
    if (search_ == INVALID_HANDLE_VALUE) return false;
    WIN32_FIND_DATAA found{};
    if (!FindNextFileA(search_, &found)) return false;
    entry = EntryOf(found);
    return true;
}

void Win32DirectorySearch::Close() {
    if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
    search_ = INVALID_HANDLE_VALUE;
}

bool Win32FileProbe::IsRegularFile(const Text& name) const {
    if (name.empty()) return false;
    const DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileProbe::ReadAtMost(const Text& name, size_t limit, Text& bytes) const {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[64 * 1024];
    bool complete = true;
    while (bytes.size() < limit) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
        if (!ReadFile(file, buffer, wanted, &got, nullptr)) {
            complete = false;
            break;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return complete;
}

}  // namespace zemt
