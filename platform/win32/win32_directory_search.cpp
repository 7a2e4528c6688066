/*
 * Walks the directory entries that match a pattern and reads files up to a limit. A search object
 * holds at most one system handle: FindFirst opens it, FindNext moves it on, and Close gives it
 * back. The file probe keeps nothing between calls.
 */
#include "platform/win32/win32_directory_search.h"

#include "common/bounded_read.h"
#include "platform/win32/win32_working_folder.h"

namespace zemt {

namespace {

// Every folder is skipped, whatever its other attributes.
DirectoryEntry EntryOf(const WIN32_FIND_DATAA& found) {
    return DirectoryEntry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

}  // namespace

bool Win32DirectorySearch::FindFirst(const Text& pattern, DirectoryEntry& entry) {
    // An earlier search of this object is ended first, so its handle does not leak when a new one
    // begins.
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
    // At the end of the matches the handle stays open until Close, the next FindFirst or the
    // destructor.
    if (!FindNextFileA(search_, &found)) return false;
    entry = EntryOf(found);
    return true;
}

void Win32DirectorySearch::Close() {
    if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
    // Reset so that a second Close does nothing and FindNext answers false.
    search_ = INVALID_HANDLE_VALUE;
}

bool Win32FileProbe::IsRegularFile(const Text& name) const { return Win32FileKind(name) == WorkingFolder::Kind::File; }

bool Win32FileProbe::ReadAtMost(const Text& name, size_t limit, Text& bytes) const {
    // Sharing for writing lets a file be opened while another program still has it open to write.
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool complete = ReadBounded(limit, bytes, [&](char* buffer, size_t wanted) -> long {
        DWORD got = 0;
        // A read at the end of the file succeeds with 0 bytes; a failed read is told apart from it
        // as -1.
        return ReadFile(file, buffer, static_cast<DWORD>(wanted), &got, nullptr) ? static_cast<long>(got) : -1;
    });
    CloseHandle(file);
    return complete;
}

}  // namespace zemt
