#pragma once
// The raw output log: every byte the programmer printed, in every run since
// start-up, and an index of its lines kept as the bytes arrive, so the line
// count and any line are answered without scanning the text.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "ports/front_end_ports.h"
#include "run/raw_log_blocks.h"
#include "support/support_log.h"

namespace zemt {

// Its bytes are what a support log keeps of each run, read where they lie.
class RawLog final : public OutputBytes {
public:
    static constexpr size_t kMaxLineLength = 4096;
    static constexpr size_t kDefaultBlockSize = 1 << 16;

    // The text is kept in blocks of this size (rounded up to a power of two,
    // so that finding a position's block takes no division), and an append
    // never moves what is already there, however long the log has grown.
    // Past a few megabytes, the blocks come from the large memory, if one is given.
    explicit RawLog(size_t blockSize = kDefaultBlockSize, LargeMemory* large = nullptr)
        : blockShift_(static_cast<unsigned>(std::bit_width(std::max<size_t>(blockSize, 1) - 1))),
          blockSize_(size_t{1} << blockShift_),
          memory_(large),
          lineStarts_(memory_) {
        lineStarts_.PushBack(0);
    }
    RawLog(const RawLog&) = delete;
    RawLog& operator=(const RawLog&) = delete;

    void SetView(RawLogView* view) { view_ = view; }

    // Appends at the end. CR LF, a lone CR and a lone LF each end a line,
    // also when a CR LF is split between two appends. NUL bytes are dropped.
    void Append(const Text& bytes);
    void Append(const char* bytes, size_t count);

    // Lines, leaving out an empty last line.
    size_t LineCount() const {
        const bool openLineEmpty = LineStart(lineStarts_.Size() - 1) >= size_;
        return FinishedLineCount() + (openLineEmpty ? 0 : 1);
    }
    // Line k without its line break, at most kMaxLineLength characters,
    // empty at or past the line count: without a copy where it lies in one
    // block, in scratch otherwise. Valid until the next append.
    // Inline: the interpreter reads every line so.
    // From a position on, it is line k's rest from there (for a line that
    // began before it).
    std::string_view LineView(size_t k, Text& scratch, size_t from = 0) const {
        if (k >= LineCount()) return {};
        const size_t start = std::max(LineStart(k), from);
        const size_t length = std::min(LineEnd(k) - start, kMaxLineLength);
        if (length == 0) return {};  // also where from is the text's end, which may lie past the last block
        const size_t offset = start & (blockSize_ - 1);
        if (offset + length <= blockSize_) return std::string_view(blocks_[start >> blockShift_] + offset, length);
        scratch = Slice(start, start + length);
        return scratch;
    }
    // Lines whose line break has arrived; also the number of the line that
    // the next appended character lands in.
    size_t FinishedLineCount() const { return lineStarts_.Size() - 1; }

    size_t Size() const { return size_; }
    // What is appended next comes from another writer: a CR that ended the
    // text so far and an LF that comes next are two line breaks, not one.
    void EndWriter() { pendingCarriageReturn_ = false; }
    // The bytes from..to where they lie, piece by piece, with no copy.
    template <typename Visit>
    void ForEachPiece(size_t from, size_t to, Visit visit) const {
        to = std::min(to, size_);
        while (from < to) {
            const size_t offset = from & (blockSize_ - 1);
            const size_t piece = std::min(to - from, blockSize_ - offset);
            visit(std::string_view(blocks_[from >> blockShift_] + offset, piece));
            from += piece;
        }
    }
    void VisitPieces(size_t from, size_t to, const PieceVisit& visit) const override { ForEachPiece(from, to, visit); }

    // Shows in the view everything it still holds back (the start of a UTF-8
    // sequence whose end never came), at the end of a run.
    void FlushView();

private:
    // Each line's index entry: its start, shifted up one bit, and in that bit
    // whether the line before it ended in CR LF. One number a line gives
    // both where a line starts and where the line before it ends.
    static uint64_t Entry(size_t start, bool afterCrLf) { return uint64_t{start} << 1 | (afterCrLf ? 1 : 0); }
    size_t LineStart(size_t k) const { return static_cast<size_t>(lineStarts_[k] >> 1); }
    // Where line k ends, before its break; the text's end for the open line.
    size_t LineEnd(size_t k) const {
        if (k + 1 >= lineStarts_.Size()) return size_;
        return LineStart(k + 1) - 1 - static_cast<size_t>(lineStarts_[k + 1] & 1);
    }

    void Store(const char* bytes, size_t count);
    void AppendWithoutNul(std::string& piece, const char* bytes, size_t count);
    // Notes the line break c that was stored at position.
    void EndLine(char c, size_t position);
    void ShowPlain(std::string& piece, const char* bytes, size_t count);
    Text Slice(size_t from, size_t to) const;
    void ShowInView(std::string& piece);

    unsigned blockShift_;
    size_t blockSize_;
    RawLogBlocks memory_;  // first: what follows lives in it
    std::vector<char*> blocks_;
    size_t size_ = 0;
    size_t lastBlockUsed_ = 0;            // bytes written into the last block
    BlockVector<uint64_t> lineStarts_;    // every line's entry, the open line last
    bool pendingCarriageReturn_ = false;  // a CR ended the text: an LF next belongs to it
    size_t viewLineLength_ = 0;           // characters of the view's last line so far
    std::string viewCarry_;               // an unfinished UTF-8 sequence held for the view
    RawLogView* view_ = nullptr;
};

}  // namespace zemt
