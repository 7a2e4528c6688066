#pragma once
// Memory for a log that may grow to any size: blocks that never move, taken
// from the heap while the log is small, and from large runs of memory once
// it is large, which a platform can back with pages that fill with far fewer
// page faults.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace zemt {

// Memory in runs of kRunBytes, aligned to their size; a platform backs them
// with huge pages where it has them.
class LargeMemory {
public:
    static constexpr size_t kRunBytes = size_t{2} << 20;
    virtual ~LargeMemory() = default;
    // A run of kRunBytes, or nullptr when the system gives none.
    virtual void* TakeRun() = 0;
    virtual void GiveBack(void* run) = 0;
    // Backs the whole pages of a small block that is about to be written,
    // all in one call where the platform can: a page fault for each page
    // costs far more. True when it did.
    virtual bool FillNow(void* start, size_t bytes) = 0;
};

class LogBlocks {
public:
    // Up to this many bytes the heap serves: a small log keeps to the pages
    // it fills, and a large run is taken only where it will be filled.
    static constexpr size_t kSmallLogBytes = size_t{8} << 20;

    explicit LogBlocks(LargeMemory* large = nullptr) : large_(large) {}
    ~LogBlocks();
    LogBlocks(const LogBlocks&) = delete;
    LogBlocks& operator=(const LogBlocks&) = delete;

    // A block of the given size, aligned for any value, left uninitialised;
    // it lives as long as this.
    char* Take(size_t bytes);

private:
    char* TakeFromRun(size_t bytes);

    LargeMemory* large_;
    size_t taken_ = 0;
    std::vector<std::unique_ptr<char[]>> heapBlocks_;
    std::vector<void*> runs_;
    char* runFree_ = nullptr;  // the unused end of the newest run
    size_t runLeft_ = 0;
};

// Values appended at the end and read by number, in blocks of LogBlocks:
// an append never moves or copies what is there.
template <typename T>
class BlockVector {
public:
    static constexpr size_t kPerBlock = (size_t{64} << 10) / sizeof(T);

    explicit BlockVector(LogBlocks& memory) : memory_(memory) {}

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
    LogBlocks& memory_;
    std::vector<char*> chunks_;
    size_t size_ = 0;
};

}  // namespace zemt
