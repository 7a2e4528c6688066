#pragma once
// The working folder on Windows: a path's names are parted by "\" or "/",
// and a drive ("C:") or share ("\\server\share") leads it.
#include "ports/platform_ports.h"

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

// What a path names, from its attributes: a device is neither file nor folder.
WorkingFolder::Kind Win32FileKind(const Text& path);

}  // namespace zemt
