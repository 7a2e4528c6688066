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
class CountedRuns : public LargeMemory {
public:
    explicit CountedRuns(bool gives = true) : gives_(gives) {}
    void* TakeRun() override {
        if (!gives_) return nullptr;
        void* run = ::operator new(kRunBytes, std::align_val_t(kRunBytes));
        live.insert(static_cast<char*>(run));
        ++taken;
        return run;
    }
    void GiveBack(void* run) override {
        live.erase(static_cast<char*>(run));
        ::operator delete(run, std::align_val_t(kRunBytes));
    }
    bool FillNow(void* start, size_t) override {
        filled.insert(static_cast<char*>(start));
        return true;
    }
    bool Holds(const char* block, size_t bytes) const {
        for (const char* run : live)
            if (block >= run && block + bytes <= run + kRunBytes) return true;
        return false;
    }
    std::set<char*> live, filled;
    int taken = 0;

private:
    bool gives_;
};

constexpr size_t kBlock = size_t{64} << 10;

TEST(RawLogBlocks, ASmallLogKeepsToTheHeapALargeOneFillsRunsAndGivesThemBack) {
    CountedRuns runs;
    {
        RawLogBlocks blocks(&runs);
        for (size_t taken = 0; taken < RawLogBlocks::kSmallLogBytes; taken += kBlock) {
            char* block = blocks.Take(kBlock);
            EXPECT_FALSE(runs.Holds(block, kBlock));
            EXPECT_TRUE(runs.filled.count(block));  // its pages backed at once
        }
        EXPECT_EQ(runs.taken, 0);
        // Past the small log's size, 2 MiB runs hold 32 blocks each, none overlapping.
        std::set<const char*> carved;
        for (int k = 0; k < 40; ++k) {
            const char* block = blocks.Take(kBlock);
            EXPECT_TRUE(runs.Holds(block, kBlock));
            EXPECT_TRUE(carved.insert(block).second);
        }
        EXPECT_EQ(runs.taken, 2);
        EXPECT_EQ(runs.filled.size(), RawLogBlocks::kSmallLogBytes / kBlock);  // a run's huge pages fill themselves
        // A block of an odd size keeps the next one aligned for any value.
        blocks.Take(3);
        const char* next = blocks.Take(8);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % alignof(std::max_align_t), 0u);
    }
    EXPECT_TRUE(runs.live.empty());
}

TEST(RawLogBlocks, WithoutRunsTheHeapServesAtAnySize) {
    CountedRuns none(false);
    RawLogBlocks blocks(&none);
    for (size_t taken = 0; taken < 2 * RawLogBlocks::kSmallLogBytes; taken += kBlock) {
        char* block = blocks.Take(kBlock);
        block[0] = block[kBlock - 1] = 'x';  // writable end to end (the sanitizers' build checks)
    }
    RawLogBlocks heapOnly;
    heapOnly.Take(2 * LargeMemory::kRunBytes)[2 * LargeMemory::kRunBytes - 1] = 'x';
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

// A log that grows past the heap's share into runs reads the same: every
// byte, and lines that lie across the step from the heap to a run.
TEST(RawLog, ReadsTheSameOnceItGrowsIntoLargeMemory) {
    CountedRuns runs;
    const Text line = "avrdude: 20480 bytes of flash verified\r\n";
    Text text;
    while (text.size() < RawLogBlocks::kSmallLogBytes + 3 * LargeMemory::kRunBytes) text += line;
    {
        RawLog log(RawLog::kDefaultBlockSize, &runs);
        for (size_t at = 0; at < text.size(); at += 2400) log.Append(text.substr(at, 2400));
        EXPECT_GT(runs.taken, 0);
        const size_t lines = text.size() / line.size();
        ASSERT_EQ(log.LineCount(), lines);
        for (const size_t k : {size_t{0}, lines / 2, lines - 1}) EXPECT_EQ(testing::LineAt(log, k) + "\r\n", line) << k;
        EXPECT_EQ(testing::AllBytes(log), text);
    }
    EXPECT_TRUE(runs.live.empty());
}

}  // namespace
}  // namespace zemt
