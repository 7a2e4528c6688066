#pragma once
// The folder the updater works in, and what a path given at start names:
// the platform's paths and current folder, as the window's behaviour needs them.
#include "common/text.h"

namespace zemt {

class WorkingFolder {
public:
    enum class Kind { Missing, File, Folder, Other };
    virtual ~WorkingFolder() = default;
    // The current folder as the system writes it, for the user to read.
    virtual Text Current() const = 0;
    virtual Kind KindOf(const Text& path) const = 0;
    // False when the folder cannot be made the current one.
    virtual bool ChangeTo(const Text& folder) = 0;
    // The folder part of a path, empty for a bare name, and its last name.
    virtual Text FolderOf(const Text& path) const = 0;
    virtual Text NameOf(const Text& path) const = 0;
    // The full path of a name in the current folder.
    virtual Text FullPath(const Text& name) const = 0;
};

}  // namespace zemt
