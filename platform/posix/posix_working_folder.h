#pragma once
// The working folder on POSIX systems: getcwd, stat and chdir, with "/"
// between a path's names.
#include "catalogue/working_folder.h"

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

}  // namespace zemt
