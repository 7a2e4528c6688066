#pragma once
// The working folder on Windows: a path's names are parted by "\" or "/",
// and a drive ("C:") or share ("\\server\share") leads it.
#include "catalogue/working_folder.h"

namespace zemt {

class Win32WorkingFolder : public WorkingFolder {
public:
    Text Current() const override;
    Kind KindOf(const Text& path) const override;
    bool ChangeTo(const Text& folder) override;
    Text FolderOf(const Text& path) const override;
    Text NameOf(const Text& path) const override;
    Text FullPath(const Text& name) const override;
};

}  // namespace zemt
