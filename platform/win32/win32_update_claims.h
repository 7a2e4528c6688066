#pragma once
// One update at a time on this computer, for every user: a mutex in the
// global namespace, which exists exactly while some updater holds it. Its
// handle is inherited by avrdude, so a killed updater's avrdude keeps the
// mutex, and the claim, until it ends.
#include "ports/platform_ports.h"

namespace zemt {

class Win32UpdateClaims : public UpdateClaims {
public:
    std::unique_ptr<UpdateClaim> TryClaim() override;
};

}  // namespace zemt
