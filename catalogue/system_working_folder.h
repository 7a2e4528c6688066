#pragma once
// The system's own working folder. Declared once here; each platform layer
// defines it with its system calls and path rules
// (platform/posix/posix_working_folder.cpp, platform/win32/win32_working_folder.cpp),
// and each program links the one of its system.
#include "ports/platform_ports.h"

namespace zemt {

class SystemWorkingFolder : public WorkingFolder {
public:
    Text Current() const override;
    Kind KindOf(const Text& path) const override;
    bool ChangeTo(const Text& folder) override;
    Text FolderOf(const Text& path) const override;
    Text NameOf(const Text& path) const override;
    Text FullPath(const Text& name) const override;
};

}  // namespace zemt
