#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <set>

#include "run/raw_log_blocks.h"
#include "run/raw_log.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

// Runs from the heap, counted; or none at all, as a system without them.
class CountedRegions : public LargeMemory {
public:
    explicit CountedRegions(bool gives = true) : gives_(gives) {}
    void* TakeRegion() override {
        if (!gives_) return nullptr;
        void* region = ::operator new(kRegionBytes, std::align_val_t(kRegionBytes));
        live.insert(static_cast<char*>(region));
        ++taken;
        return region;
    }
    void GiveBack(void* region) override {
        live.erase(static_cast<char*>(region));
        ::operator delete(region, std::align_val_t(kRegionBytes));
    }
    bool FillNow(void* start, size_t) override {
        filled.insert(static_cast<char*>(start));
        return true;
    }
    bool Holds(const char* block, size_t bytes) const {
        for (const char* region : live)
            if (block >= region && block + bytes <= region + kRegionBytes) return true;
        return false;
    }
    std::set<char*> live, filled;
    int taken = 0;

private:
    bool gives_;
};

constexpr size_t kBlock = size_t{64} << 10;

TEST(RawLogBlocks, ASmallLogKeepsToTheHeapALargeOneFillsRunsAndGivesThemBack) {
    CountedRegions regions;
    {
        RawLogBlocks blocks(&regions);
        for (size_t taken = 0; taken < RawLogBlocks::kSmallLogBytes; taken += kBlock) {
            char* block = blocks.Take(kBlock);
            EXPECT_FALSE(regions.Holds(block, kBlock));
            EXPECT_TRUE(regions.filled.count(block));  // its pages backed at once
        }
        EXPECT_EQ(regions.taken, 0);
        // Past the small log's size, 2 MiB regions hold 32 blocks each, none overlapping.
        std::set<const char*> carved;
        for (int k = 0; k < 40; ++k) {
            const char* block = blocks.Take(kBlock);
            EXPECT_TRUE(regions.Holds(block, kBlock));
            EXPECT_TRUE(carved.insert(block).second);
        }
        EXPECT_EQ(regions.taken, 2);
        EXPECT_EQ(regions.filled.size(),
                  RawLogBlocks::kSmallLogBytes / kBlock);  // a region's huge pages fill themselves
        // A block of an odd size keeps the next one aligned for any value.
        blocks.Take(3);
        const char* next = blocks.Take(8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % alignof(std::max_align_t), 0u);
    }
    EXPECT_TRUE(regions.live.empty());
}

TEST(RawLogBlocks, WithoutRunsTheHeapServesAtAnySize) {
    CountedRegions none(false);
    RawLogBlocks blocks(&none);
    for (size_t taken = 0; taken < 2 * RawLogBlocks::kSmallLogBytes; taken += kBlock) {
        char* block = blocks.Take(kBlock);
        block[0] = block[kBlock - 1] = 'x';  // writable end to end (the sanitizers' build checks)
    }
    RawLogBlocks heapOnly;
    heapOnly.Take(2 * LargeMemory::kRegionBytes)[2 * LargeMemory::kRegionBytes - 1] = 'x';
}

TEST(BlockVector, KeepsEveryValueAcrossBlocks) {
    RawLogBlocks memory;
    BlockVector<uint64_t> values(memory);
    const size_t count = 3 * BlockVector<uint64_t>::kPerBlock + 5;
    for (size_t k = 0; k < count; ++k) values.PushBack(k * 7);
    values.Back() = 1;
    ASSERT_EQ(values.Size(), count);
    for (size_t k = 0; k + 1 < count; ++k) ASSERT_EQ(values[k], k * 7) << k;
    EXPECT_EQ(values[count - 1], 1u);
}

// A log that grows past the heap's share into regions reads the same: every
// byte, and lines that lie across the step from the heap to a region.
TEST(RawLog, ReadsTheSameOnceItGrowsIntoLargeMemory) {
    CountedRegions regions;
    const Text line = "avrdude: 20480 bytes of flash verified\r\n";
    Text text;
    while (text.size() < RawLogBlocks::kSmallLogBytes + 3 * LargeMemory::kRegionBytes) text += line;
    {
        RawLog log(RawLog::kDefaultBlockSize, &regions);
        for (size_t at = 0; at < text.size(); at += 2400) log.Append(text.substr(at, 2400));
        EXPECT_GT(regions.taken, 0);
        const size_t lines = text.size() / line.size();
        ASSERT_EQ(log.LineCount(), lines);
        for (const size_t k : {size_t{0}, lines / 2, lines - 1}) EXPECT_EQ(testing::LineAt(log, k) + "\r\n", line) << k;
        EXPECT_EQ(testing::AllBytes(log), text);
    }
    EXPECT_TRUE(regions.live.empty());
}

}  // namespace
}  // namespace zemt
