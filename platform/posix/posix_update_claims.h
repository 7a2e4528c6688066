#pragma once
// One update at a time on this computer, for every user: an abstract Unix
// socket bound under one name. Every process of every user sees the name,
// no file is left anywhere, and the name is free again as soon as the last
// descriptor of the socket is closed. avrdude inherits the descriptor, so a
// killed updater's avrdude keeps the claim until it ends.
#include "ports/platform_ports.h"

namespace zemt {

class PosixUpdateClaims : public UpdateClaims {
public:
    std::unique_ptr<UpdateClaim> TryClaim() override;
};

}  // namespace zemt
