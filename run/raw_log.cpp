#include "run/raw_log.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zemt {

void RawLog::Append(const Text& bytes) { Append(bytes.data(), bytes.size()); }

void RawLog::Store(const char* bytes, size_t count) {
    while (count > 0) {
        if (blocks_.empty() || lastBlockUsed_ == blockSize_) {
            blocks_.push_back(memory_.Take(blockSize_));  // left uninitialised: written before read
            lastBlockUsed_ = 0;
        }
        const size_t piece = std::min(count, blockSize_ - lastBlockUsed_);
        std::memcpy(blocks_.back() + lastBlockUsed_, bytes, piece);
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

void RawLog::EndLine(char c, size_t position) {
    if (c == '\n' && pendingCarriageReturn_) {
        // Second half of a CR LF: the line already ended at the CR.
        pendingCarriageReturn_ = false;
        lineStarts_.Back() = Entry(position + 1, true);
        return;
    }
    pendingCarriageReturn_ = (c == '\r');
    lineStarts_.PushBack(Entry(position + 1, false));
}

// The view gets each line's first kMaxLineLength characters.
void RawLog::ShowPlain(std::string& piece, const char* bytes, size_t count) {
    if (viewLineLength_ < kMaxLineLength) piece.append(bytes, std::min(count, kMaxLineLength - viewLineLength_));
    viewLineLength_ += count;
}

namespace {

// The position of c in text at or after from, or text's end.
size_t Next(const char* text, size_t count, size_t from, char c) {
    const void* found = std::memchr(text + from, c, count - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text) : count;
}

// The position of the next LF or CR in text at or after from, or text's
// end: sixteen bytes a step where the processor has SSE2.
size_t NextLineBreak(const char* text, size_t count, size_t from) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; from + 16 <= count; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const int breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (breaks != 0) return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(breaks)));
    }
#endif
    for (; from < count; ++from)
        if (text[from] == '\n' || text[from] == '\r') return from;
    return count;
}

}  // namespace

void RawLog::Append(const char* bytes, size_t count) {
    std::string piece;  // what the view is shown, with "\n" for every line break
    if (view_ != nullptr) piece.swap(viewCarry_);
    // NUL bytes are dropped: the text between them goes in run by run.
    for (size_t at = 0; at < count;) {
        const size_t runEnd = Next(bytes, count, at, '\0');
        AppendWithoutNul(piece, bytes + at, runEnd - at);
        at = runEnd + 1;
    }
    if (view_ != nullptr) ShowInView(piece);
}

// The bytes go in with one copy; then their line breaks are noted.
void RawLog::AppendWithoutNul(std::string& piece, const char* bytes, size_t count) {
    const size_t base = size_;
    Store(bytes, count);
    for (size_t at = 0; at < count;) {
        const size_t stop = NextLineBreak(bytes, count, at);
        if (stop > at) {
            pendingCarriageReturn_ = false;
            if (view_ != nullptr) ShowPlain(piece, bytes + at, stop - at);
        }
        if (stop == count) break;
        const char c = bytes[stop];
        const bool secondHalf = c == '\n' && pendingCarriageReturn_;
        EndLine(c, base + stop);
        if (view_ != nullptr && !secondHalf) {
            piece += '\n';
            viewLineLength_ = 0;
        }
        at = stop + 1;
    }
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
