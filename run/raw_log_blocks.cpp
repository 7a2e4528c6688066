#include "run/raw_log_blocks.h"

#include <cstddef>

namespace zemt {

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

size_t RoundedUp(size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

RawLogBlocks::~RawLogBlocks() {
    for (void* region : regions_) large_->GiveBack(region);
}

char* RawLogBlocks::Take(size_t bytes) {
    bytes = RoundedUp(bytes);
    char* block = nullptr;
    if (large_ != nullptr && taken_ >= kSmallLogBytes && bytes <= LargeMemory::kRegionBytes)
        block = TakeFromRegion(bytes);
    if (block == nullptr) {
        // new char[] is aligned for any value of the standard's alignment.
        heapBlocks_.emplace_back(new char[bytes]);
        block = heapBlocks_.back().get();
        if (large_ != nullptr) large_->FillNow(block, bytes);
    }
    taken_ += bytes;
    return block;
}

// A block carved from the newest region, or from a new one; nullptr when the
// system gives no region, so that the heap serves instead.
char* RawLogBlocks::TakeFromRegion(size_t bytes) {
    if (regionLeft_ < bytes) {
        regions_.reserve(regions_.size() + 1);  // a region taken is always given back
        void* region = large_->TakeRegion();
        if (region == nullptr) return nullptr;
        regions_.push_back(region);
        regionFree_ = static_cast<char*>(region);
        regionLeft_ = LargeMemory::kRegionBytes;
    }
    char* const block = regionFree_;
    regionFree_ += bytes;
    regionLeft_ -= bytes;
    return block;
}

}  // namespace zemt
