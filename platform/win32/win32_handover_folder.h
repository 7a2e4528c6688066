#pragma once
// Hand-over folders on Windows: a new folder in the user's own temporary
// folder, whose access list grants the user of the updater's process alone,
// with the file made new inside it. Each folder holds a lock file that its
// updater keeps open, sharing nothing, while it lives: the system closes it
// when the updater ends, killed or not, so a folder whose lock file can be
// deleted was left behind.
#include "ports/platform_ports.h"

namespace zemt {

class Win32HandoverFolders : public HandoverFolders {
public:
    std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes,
                                         HandoverFailure& failure) override;
    void RemoveLeftBehind() override;
};

}  // namespace zemt
