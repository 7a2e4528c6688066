#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/posix/posix_large_memory.h"

namespace zemt {
namespace {

// A region is aligned to its size (a huge page needs that), writable end to
// end, and gone once given back.
TEST(PosixLargeMemory, GivesAlignedWritableRunsAndTakesThemBack) {
    PosixLargeMemory memory;
    char* regions[2];
    for (char*& region : regions) {
        region = static_cast<char*>(memory.TakeRegion());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % LargeMemory::kRegionBytes, 0u);
        std::memset(region, 'x', LargeMemory::kRegionBytes);
    }
    EXPECT_NE(regions[0], regions[1]);
    for (char* region : regions) {
        memory.GiveBack(region);
        // mincore fails with ENOMEM on an address that is no longer mapped.
        unsigned char resident = 0;
        EXPECT_NE(mincore(region, 4096, &resident), 0);
    }
}

// A small block's whole pages are backed before it is written; the page
// it shares with what lies before it is left alone.
TEST(PosixLargeMemory, FillsTheWholePagesOfASmallBlockAtOnce) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* const mapped =
        static_cast<char*>(mmap(nullptr, 8 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    PosixLargeMemory memory;
    if (!memory.FillNow(mapped + 100, 6 * page)) {
        munmap(mapped, 8 * page);
        GTEST_SKIP() << "this kernel backs pages only as they are written";
    }
    unsigned char resident[8] = {};
    ASSERT_EQ(mincore(mapped, 8 * page, resident), 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(resident[k] & 1, k >= 1 && k <= 5 ? 1 : 0) << "page " << k;
    munmap(mapped, 8 * page);
}

}  // namespace
}  // namespace zemt
