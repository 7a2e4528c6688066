#include "run/raw_log.h"

#include <algorithm>
#include <cstring>

namespace zemt {

void RawLog::Append(const Text& bytes) { Append(bytes.data(), bytes.size()); }

void RawLog::Store(const char* bytes, size_t count) {
    while (count > 0) {
        if (blocks_.empty() || lastBlockUsed_ == blockSize_) {
            blocks_.emplace_back(new char[blockSize_]);  // left uninitialised: written before read
            lastBlockUsed_ = 0;
        }
        const size_t piece = std::min(count, blockSize_ - lastBlockUsed_);
        std::memcpy(blocks_.back().get() + lastBlockUsed_, bytes, piece);
        lastBlockUsed_ += piece;
        size_ += piece;
        bytes += piece;
        count -= piece;
    }
}

Text RawLog::Slice(size_t from, size_t to) const {
    Text out;
    out.reserve(to - from);
    ForEachPiece(from, to, [&](std::string_view piece) { out.append(piece); });
    return out;
}

namespace {

// The first line break or NUL in [at, end), or end. Each byte is looked at
// by memchr, never one by one: the LF first, then CR and NUL before it.
const char* NextSpecial(const char* at, const char* end) {
    const char* stop = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (stop == nullptr) stop = end;
    for (const char c : {'\r', '\0'})
        if (const void* found = std::memchr(at, c, static_cast<size_t>(stop - at))) stop = static_cast<const char*>(found);
    return stop;
}

}  // namespace

void RawLog::EndLine(char c, size_t position) {
    if (c == '\n' && pendingCarriageReturn_) {
        // Second half of a CR LF: the line already ended at the CR.
        pendingCarriageReturn_ = false;
        lineStarts_.back() = position + 1;
        return;
    }
    pendingCarriageReturn_ = (c == '\r');
    lineEnds_.push_back(position);
    lineStarts_.push_back(position + 1);
}

// The view gets each line's first kMaxLineLength characters.
void RawLog::ShowPlain(std::string& piece, const char* bytes, size_t count) {
    if (viewLineLength_ < kMaxLineLength) piece.append(bytes, std::min(count, kMaxLineLength - viewLineLength_));
    viewLineLength_ += count;
}

void RawLog::Append(const char* bytes, size_t count) {
    std::string piece;  // what the view is shown, with "\n" for every line break
    if (view_ != nullptr) piece.swap(viewCarry_);
    const char* const end = bytes + count;
    for (const char* at = bytes; at < end;) {
        const char* const stop = NextSpecial(at, end);
        // The plain run and the line break after it go in with one copy;
        // a NUL byte is dropped.
        const bool lineBreak = stop != end && *stop != '\0';
        const size_t plain = static_cast<size_t>(stop - at);
        Store(at, plain + (lineBreak ? 1 : 0));
        if (plain > 0) {
            pendingCarriageReturn_ = false;
            if (view_ != nullptr) ShowPlain(piece, at, plain);
        }
        if (stop == end) break;
        at = stop + 1;
        if (!lineBreak) continue;
        const char c = *stop;
        const bool secondHalf = c == '\n' && pendingCarriageReturn_;
        EndLine(c, size_ - 1);
        if (view_ != nullptr && !secondHalf) {
            piece += '\n';
            viewLineLength_ = 0;
        }
    }
    if (view_ != nullptr) ShowInView(piece);
}

size_t RawLog::LineCount() const {
    const bool openLineEmpty = lineStarts_.back() >= size_;
    return lineEnds_.size() + (openLineEmpty ? 0 : 1);
}

std::string_view RawLog::LineView(size_t k, Text& scratch) const {
    if (k >= LineCount()) return {};
    const size_t start = lineStarts_[k];
    const size_t end = k < lineEnds_.size() ? lineEnds_[k] : size_;
    const size_t length = std::min(end - start, kMaxLineLength);
    if (start % blockSize_ + length <= blockSize_)
        return std::string_view(blocks_[start / blockSize_].get() + start % blockSize_, length);
    scratch = Slice(start, start + length);
    return scratch;
}

Text RawLog::Line(size_t k) const {
    Text scratch;
    const std::string_view line = LineView(k, scratch);
    return scratch.empty() ? Text(line) : scratch;  // a line across blocks is in scratch already
}

namespace {

// How many bytes at the end of s start a UTF-8 sequence that is not complete yet.
size_t UnfinishedUtf8Tail(const std::string& s) {
    const size_t lookBack = std::min<size_t>(3, s.size());
    for (size_t back = 1; back <= lookBack; ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte: look further back
        size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

}  // namespace

void RawLog::ShowInView(std::string& piece) {
    const size_t tail = UnfinishedUtf8Tail(piece);
    viewCarry_.assign(piece, piece.size() - tail, tail);
    piece.resize(piece.size() - tail);
    if (!piece.empty()) view_->ShowAppended(piece);
}

void RawLog::FlushView() {
    if (view_ == nullptr) return;
    if (!viewCarry_.empty()) view_->ShowAppended(viewCarry_);
    viewCarry_.clear();
    view_->ShowPending();
}

}  // namespace zemt
