#pragma once
// Hand-over folders on POSIX: made by mkdtemp (mode 0700) in $TMPDIR when it
// is an absolute path, else in /tmp; the file inside is made new, mode 0600.
// Each folder holds a lock file that its updater keeps locked (flock) while
// it lives: the system lets go of the lock when the updater ends, killed or
// not, so a folder whose lock can be taken was left behind.
#include "ports/platform_ports.h"

namespace zemt {

class PosixHandoverFolders : public HandoverFolders {
public:
    std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes,
                                         HandoverFailure& failure) override;
    void RemoveLeftBehind() override;
};

}  // namespace zemt
