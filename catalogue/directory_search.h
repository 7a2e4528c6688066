#pragma once
// The system's wildcard directory search, as the catalogue uses it.
#include <cstddef>

#include "common/text.h"

namespace zemt {

struct DirectoryEntry {
    Text name;              // the entry's own name, without any folder
    bool isFirmwareCandidate;  // a regular file, or a link to one
};

class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    // Starts a search for the pattern ("*" any run of characters, "?" one,
    // letters in any case). False when nothing matches or the search cannot start.
    virtual bool FindFirst(const Text& pattern, DirectoryEntry& entry) = 0;
    // False once no entry remains or the search fails.
    virtual bool FindNext(DirectoryEntry& entry) = 0;
    // Ends a search that FindFirst started.
    virtual void Close() = 0;
};

// Asks whether a name in the working directory is a firmware file that can
// be read now, and reads it.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool IsRegularFile(const Text& name) const = 0;
    // The file's first bytes, at most limit of them; false when it cannot be read.
    virtual bool ReadAtMost(const Text& name, size_t limit, Text& bytes) const = 0;
};

}  // namespace zemt
