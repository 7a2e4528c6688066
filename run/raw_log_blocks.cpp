#include "run/raw_log_blocks.h"

#include <cstddef>

namespace zemt {

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

size_t RoundedUp(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

RawLogBlocks::~RawLogBlocks() {
    for (void* run : runs_) large_->GiveBack(run);
}

char* RawLogBlocks::Take(size_t bytes) {
    bytes = RoundedUp(bytes);
    char* block = nullptr;
    if (large_ != nullptr && taken_ >= kSmallLogBytes && bytes <= LargeMemory::kRunBytes) block = TakeFromRun(bytes);
    if (block == nullptr) {
        // new char[] is aligned for any value of the standard's alignment.
        heapBlocks_.emplace_back(new char[bytes]);
        block = heapBlocks_.back().get();
        if (large_ != nullptr) large_->FillNow(block, bytes);
    }
    taken_ += bytes;
    return block;
}

// A block carved from the newest run, or from a new one; nullptr when the
// system gives no run, so that the heap serves instead.
char* RawLogBlocks::TakeFromRun(size_t bytes) {
    if (runLeft_ < bytes) {
        runs_.reserve(runs_.size() + 1);  // a run taken is always given back
        void* run = large_->TakeRun();
        if (run == nullptr) return nullptr;
        runs_.push_back(run);
        runFree_ = static_cast<char*>(run);
        runLeft_ = LargeMemory::kRunBytes;
    }
    char* const block = runFree_;
    runFree_ += bytes;
    runLeft_ -= bytes;
    return block;
}

}  // namespace zemt
