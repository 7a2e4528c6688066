#include "platform/posix/posix_large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace zemt {

void* PosixLargeMemory::TakeRegion() {
    // A huge page needs an address aligned to its size: twice the region is
    // mapped, and what lies outside the aligned region is unmapped again.
    const uintptr_t size = kRegionBytes;
    void* const mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + size - 1) & ~(size - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (start + 2 * size > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), start + size - aligned);
    void* const region = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a hint: where the kernel gives no huge page, small pages serve.
    madvise(region, size, MADV_HUGEPAGE);
#endif
    return region;
}

void PosixLargeMemory::GiveBack(void* region) { munmap(region, kRegionBytes); }

bool PosixLargeMemory::FillNow(void* start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the block; a kernel before 5.14 refuses, and the
    // pages then come with their first writes.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    return to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    (void)start;
    (void)bytes;
    return false;
#endif
}

}  // namespace zemt
