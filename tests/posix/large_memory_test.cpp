#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "platform/posix/posix_large_memory.h"

namespace zemt {
namespace {

// A run is aligned to its size (a huge page needs that), writable end to
// end, and gone once given back.
TEST(PosixLargeMemory, GivesAlignedWritableRunsAndTakesThemBack) {
    PosixLargeMemory memory;
    char* runs[2];
    for (char*& run : runs) {
        run = static_cast<char*>(memory.TakeRun());
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(run) % LargeMemory::kRunBytes, 0u);
        std::memset(run, 'x', LargeMemory::kRunBytes);
    }
    EXPECT_NE(runs[0], runs[1]);
    for (char* run : runs) {
        memory.GiveBack(run);
        // mincore fails with ENOMEM on an address that is no longer mapped.
        unsigned char resident = 0;
        EXPECT_NE(mincore(run, 4096, &resident), 0);
    }
}

}  // namespace
}  // namespace zemt
