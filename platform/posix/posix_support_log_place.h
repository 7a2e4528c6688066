#pragma once
// Where the support log lives on Linux, $XDG_STATE_HOME (by default
// ~/.local/state) in a folder named after the product, and the system each
// record names: the kernel's name, release and machine, as uname gives them.
#include "ports/platform_ports.h"

namespace zemt {

class PosixSupportLogPlace : public SupportLogPlace {
public:
    std::optional<std::filesystem::path> Path() const override;
    Text SystemName() const override;
};

}  // namespace zemt
