#pragma once
// The system's wildcard directory search, as the catalogue uses it.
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

// Asks whether a name in the working directory is a firmware file that can be read now.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool IsRegularFile(const Text& name) const = 0;
};

}  // namespace zemt
