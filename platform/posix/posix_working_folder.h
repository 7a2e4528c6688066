#pragma once
// The working folder on POSIX systems: getcwd, stat and chdir, with "/"
// between a path's names.
#include "ports/platform_ports.h"

namespace zemt {

class PosixWorkingFolder : public WorkingFolder {
public:
    Text Current() const override;
    Kind KindOf(const Text& path) const override;
    bool ChangeTo(const Text& folder) override;
    Text FolderOf(const Text& path) const override;
    Text NameOf(const Text& path) const override;
    Text FullPath(const Text& name) const override;
};

// What a path names: stat's answer, following links.
WorkingFolder::Kind PosixFileKind(const Text& path);

}  // namespace zemt
