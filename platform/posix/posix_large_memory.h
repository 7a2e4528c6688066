#pragma once
// Runs of memory for a large raw log, backed by huge pages where the kernel
// has them: 64 MiB of output then costs some thirty page faults, not sixteen
// thousand.
#include "ports/platform_ports.h"

namespace zemt {

class PosixLargeMemory : public LargeMemory {
public:
    void* TakeRegion() override;
    void GiveBack(void* region) override;
    bool FillNow(void* start, size_t bytes) override;
};

}  // namespace zemt
