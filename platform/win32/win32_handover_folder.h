#pragma once
// Hand-over folders on Windows: a new folder in the user's own temporary
// folder, whose access list grants the folder's owner alone, with the file
// made new inside it.
#include "ports/platform_ports.h"

namespace zemt {

class Win32HandoverFolders : public HandoverFolders {
public:
    std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes, Text& failureReason) override;
};

}  // namespace zemt
