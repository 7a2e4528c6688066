#pragma once
// Large pages on Windows need a privilege that users lack: the raw log's
// blocks all come from the heap.
#include "ports/platform_ports.h"

namespace zemt {

class Win32LargeMemory : public LargeMemory {
public:
    void* TakeRegion() override { return nullptr; }
    void GiveBack(void*) override {}
    bool FillNow(void*, size_t) override { return false; }
};

}  // namespace zemt
