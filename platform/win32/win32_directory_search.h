/*
 * Declares a search that owns its handle and closes it when destroyed, and a probe without state.
 */
#pragma once
// The directory search on Windows: FindFirstFileA, FindNextFileA, FindClose.
#include <windows.h>

#include "ports/platform_ports.h"

namespace zemt {

class Win32DirectorySearch : public DirectorySearch {
public:
    ~Win32DirectorySearch() override { Close(); }
    bool FindFirst(const Text& pattern, DirectoryEntry& entry) override;
    bool FindNext(DirectoryEntry& entry) override;
    void Close() override;

private:
    // INVALID_HANDLE_VALUE means no search is open; FindFirstFileA reports failure with the same
    // value, so it is stored unchecked.
    HANDLE search_ = INVALID_HANDLE_VALUE;
};

class Win32FileProbe : public FileProbe {
public:
    bool IsRegularFile(const Text& name) const override;
    bool ReadAtMost(const Text& name, size_t limit, Text& bytes) const override;
};

}  // namespace zemt
