#include "run/raw_log.h"

#include <algorithm>
#include <cstring>

namespace zemt {

void RawLog::Append(const Text& bytes) { Append(bytes.data(), bytes.size()); }

void RawLog::Store(const char* bytes, size_t count) {
    while (count > 0) {
        const size_t offset = size_ % kBlockSize;
        if (offset == 0 && size_ / kBlockSize == blocks_.size())
            blocks_.emplace_back(new char[kBlockSize]);  // left uninitialised: written before read
        const size_t piece = std::min(count, kBlockSize - offset);
        std::memcpy(blocks_[size_ / kBlockSize].get() + offset, bytes, piece);
        size_ += piece;
        bytes += piece;
        count -= piece;
    }
}

Text RawLog::Slice(size_t from, size_t to) const {
    Text out;
    out.reserve(to - from);
    while (from < to) {
        const size_t offset = from % kBlockSize;
        const size_t piece = std::min(to - from, kBlockSize - offset);
        out.append(blocks_[from / kBlockSize].get() + offset, piece);
        from += piece;
    }
    return out;
}

void RawLog::Append(const char* bytes, size_t count) {
    const size_t from = size_;
    const char* const end = bytes + count;
    const auto special = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    for (const char* at = bytes; at < end;) {
        // Plain characters go in as one run; only line breaks and NULs are looked at.
        const char* const stop = std::find_if(at, end, special);
        if (stop != at) {
            Store(at, static_cast<size_t>(stop - at));
            pendingCarriageReturn_ = false;
        }
        if (stop == end) break;
        at = stop + 1;
        const char c = *stop;
        if (c == '\0') continue;
        const size_t position = size_;
        StoreByte(c);
        if (c == '\n' && pendingCarriageReturn_) {
            // Second half of a CR LF: the line already ended at the CR.
            pendingCarriageReturn_ = false;
            lineStarts_.back() = position + 1;
            continue;
        }
        pendingCarriageReturn_ = (c == '\r');
        lineEnds_.push_back(position);
        lineStarts_.push_back(position + 1);
    }
    ShowInView(from);
}

size_t RawLog::LineCount() const {
    const bool openLineEmpty = lineStarts_.back() >= size_;
    return lineEnds_.size() + (openLineEmpty ? 0 : 1);
}

Text RawLog::Line(size_t k) const {
    if (k >= LineCount()) return Text();
    const size_t start = lineStarts_[k];
    const size_t end = k < lineEnds_.size() ? lineEnds_[k] : size_;
    return Slice(start, start + std::min(end - start, kMaxLineLength));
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

void RawLog::ShowInView(size_t from) {
    if (view_ == nullptr) return;
    // Line breaks become "\n", so the view shows the lines the log counts.
    std::string piece = viewCarry_;
    for (size_t k = from; k < size_; ++k) {
        const char c = At(k);
        if (c == '\n' && viewPendingCarriageReturn_) {
            viewPendingCarriageReturn_ = false;
            continue;
        }
        viewPendingCarriageReturn_ = (c == '\r');
        piece += (c == '\r') ? '\n' : c;
    }
    const size_t tail = UnfinishedUtf8Tail(piece);
    viewCarry_ = piece.substr(piece.size() - tail);
    piece.resize(piece.size() - tail);
    if (!piece.empty()) view_->ShowAppended(piece);
}

void RawLog::FlushView() {
    if (view_ == nullptr || viewCarry_.empty()) return;
    view_->ShowAppended(viewCarry_);
    viewCarry_.clear();
}

}  // namespace zemt
