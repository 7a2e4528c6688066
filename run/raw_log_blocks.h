#pragma once
// Memory for a log that may grow to any size: blocks that never move, taken
// from the heap while the log is small, and from large regions of memory once
// it is large, which a platform can back with pages that fill with far fewer
// page faults.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "ports/platform_ports.h"

namespace zemt {

class RawLogBlocks {
public:
    // Up to this many bytes the heap serves: a small log keeps to the pages
    // it fills, and a large region is taken only where it will be filled.
    static constexpr size_t kSmallLogBytes = size_t{8} << 20;

    explicit RawLogBlocks(LargeMemory* large = nullptr) : large_(large) {}
    ~RawLogBlocks();
    RawLogBlocks(const RawLogBlocks&) = delete;
    RawLogBlocks& operator=(const RawLogBlocks&) = delete;

    // A block of the given size, aligned for any value, left uninitialised;
    // it lives as long as this.
    char* Take(size_t bytes);

private:
    char* TakeFromRegion(size_t bytes);

    LargeMemory* large_;
    size_t taken_ = 0;
    std::vector<std::unique_ptr<char[]>> heapBlocks_;
    std::vector<void*> regions_;
    char* regionFree_ = nullptr;  // the unused end of the newest region
    size_t regionLeft_ = 0;
};

// Values appended at the end and read by number, in blocks of RawLogBlocks:
// an append never moves or copies what is there.
template <typename T>
class BlockVector {
public:
    static constexpr size_t kPerBlock = (size_t{64} << 10) / sizeof(T);

    explicit BlockVector(RawLogBlocks& memory) : memory_(memory) {}

    void PushBack(T value) {
        if (size_ == chunks_.size() * kPerBlock) chunks_.push_back(memory_.Take(kPerBlock * sizeof(T)));
        new (chunks_[size_ / kPerBlock] + size_ % kPerBlock * sizeof(T)) T(value);
        ++size_;
    }
    T& operator[](size_t k) {
        return *std::launder(reinterpret_cast<T*>(chunks_[k / kPerBlock] + k % kPerBlock * sizeof(T)));
    }
    const T& operator[](size_t k) const { return const_cast<BlockVector&>(*this)[k]; }
    T& Back() { return (*this)[size_ - 1]; }
    const T& Back() const { return (*this)[size_ - 1]; }
    size_t Size() const { return size_; }

private:
    RawLogBlocks& memory_;
    std::vector<char*> chunks_;
    size_t size_ = 0;
};

}  // namespace zemt
