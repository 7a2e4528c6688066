#pragma once
// The raw output log: every byte the programmer printed, in every run since
// start-up, and an index of its lines kept as the bytes arrive, so the line
// count and any line are answered without scanning the text.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "common/text.h"

namespace zemt {

// Shows what is appended to the log; the view is only ever added to.
class RawLogView {
public:
    virtual ~RawLogView() = default;
    // The appended bytes with "\n" for every line break, cut only between
    // whole UTF-8 sequences; each front end shows them in its own encoding.
    virtual void ShowAppended(const Text& text) = 0;
};

class RawLog {
public:
    static constexpr size_t kMaxLineLength = 4096;

    void SetView(RawLogView* view) { view_ = view; }

    // Appends at the end. CR LF, a lone CR and a lone LF each end a line,
    // also when a CR LF is split between two appends. NUL bytes are dropped.
    void Append(const Text& bytes);
    void Append(const char* bytes, size_t count);

    // Lines, leaving out an empty last line.
    size_t LineCount() const;
    // Line k without its line break, at most kMaxLineLength characters;
    // empty at or past the line count.
    Text Line(size_t k) const;
    // Lines whose line break has arrived.
    size_t FinishedLineCount() const { return lineEnds_.size(); }
    // The number of the line that the next appended character lands in.
    size_t NextLineNumber() const { return lineStarts_.size() - 1; }

    // The whole text (for tests and checks: it copies the log).
    Text Bytes() const { return Slice(0, size_); }
    size_t Size() const { return size_; }

    // Shows in the view what it still holds back (the start of a UTF-8
    // sequence whose end never came), at the end of a run.
    void FlushView();

private:
    // The text is kept in fixed blocks, so that an append never moves what
    // is already there, however long the log has grown.
    static constexpr size_t kBlockSize = 1 << 16;
    void Store(const char* bytes, size_t count);
    void StoreByte(char c) { Store(&c, 1); }
    char At(size_t position) const { return blocks_[position / kBlockSize][position % kBlockSize]; }
    Text Slice(size_t from, size_t to) const;
    void ShowInView(size_t from);

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t size_ = 0;
    std::deque<size_t> lineStarts_{0};  // start of every line, the open one last
    std::deque<size_t> lineEnds_;        // end of every finished line, before its break
    bool pendingCarriageReturn_ = false;  // a CR ended the text: an LF next belongs to it
    bool viewPendingCarriageReturn_ = false;
    std::string viewCarry_;               // an unfinished UTF-8 sequence held for the view
    RawLogView* view_ = nullptr;
};

}  // namespace zemt
