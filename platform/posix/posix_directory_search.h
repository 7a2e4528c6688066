#pragma once
// The directory search on POSIX, matching names as the Windows search does:
// "*" any run of characters, "?" one character, letters in any case.
#include <dirent.h>

#include "ports/platform_ports.h"

namespace zemt {

bool WildcardMatches(const Text& pattern, const Text& name);

class PosixDirectorySearch : public DirectorySearch {
public:
    ~PosixDirectorySearch() override { Close(); }
    bool FindFirst(const Text& pattern, DirectoryEntry& entry) override;
    bool FindNext(DirectoryEntry& entry) override;
    void Close() override;

private:
    DIR* directory_ = nullptr;
    Text namePattern_;
};

class PosixFileProbe : public FileProbe {
public:
    bool IsRegularFile(const Text& name) const override;
    bool ReadAtMost(const Text& name, size_t limit, Text& bytes) const override;
};

}  // namespace zemt
