#include "platform/win32/win32_directory_search.h"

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

}  // namespace zemt
