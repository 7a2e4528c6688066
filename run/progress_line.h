#pragma once
// avrdude's progress lines: the stage word, a blank and a bar of marks
// ("Writing | ####"), read by the interpreter and cleaned off a reason.
#include <string_view>

namespace zemt {

inline constexpr std::string_view kWritingHead = "Writing |";
inline constexpr std::string_view kReadingHead = "Reading |";
inline constexpr long kProgressHeadLength = 10;  // the marks begin after "Writing | "

// Exact, byte for byte; a line shorter than the head never matches.
inline bool StartsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

inline bool IsProgressLine(std::string_view line) {
    return StartsWith(line, kWritingHead) || StartsWith(line, kReadingHead);
}

}  // namespace zemt
