#pragma once
// Numbers read from avrdude's lines, bounded: digits that overflow, or stand
// for more than kLargestCount, read as no number. And the echo of a file
// name taken out of a line, so that no count in a name is read as avrdude's.
#include <charconv>
#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace zemt {

inline constexpr long kLargestCount = 1L << 30;  // far above any flash, and inside a 32-bit long

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number whose digits begin at `at`, and where they end; -1 when no
// digit stands there or the number is out of bounds.
inline long CountAt(std::string_view text, size_t at, size_t& end) {
    end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    uint64_t value = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + end, value);
    return end > at && result.ec == std::errc() && value <= static_cast<uint64_t>(kLargestCount)
               ? static_cast<long>(value)
               : -1;
}

// The number whose digits end right before `end`; -1 as above.
inline long CountBefore(std::string_view text, size_t end) {
    size_t from = end;
    while (from > 0 && IsDigit(text[from - 1])) --from;
    size_t ignored = 0;
    return CountAt(text.substr(0, end), from, ignored);
}

// The line without any occurrence of the name (made in scratch), or the line
// itself when the name is not in it.
inline std::string_view WithoutName(std::string_view line, std::string_view name, Text& scratch) {
    if (name.empty()) return line;
    size_t at = line.find(name);
    if (at == std::string_view::npos) return line;
    scratch.clear();
    size_t from = 0;
    for (; at != std::string_view::npos; at = line.find(name, from)) {
        scratch.append(line.substr(from, at - from));
        from = at + name.size();
    }
    scratch.append(line.substr(from));
    return scratch;
}

}  // namespace zemt
