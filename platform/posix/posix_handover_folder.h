#pragma once
// Hand-over folders on POSIX: made by mkdtemp (mode 0700) in $TMPDIR when it
// is an absolute path, else in /tmp; the file inside is made new, mode 0600.
#include "ports/platform_ports.h"

namespace zemt {

class PosixHandoverFolders : public HandoverFolders {
public:
    std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes, Text& failureReason) override;
};

}  // namespace zemt
