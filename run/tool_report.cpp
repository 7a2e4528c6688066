#include "run/tool_report.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "run/counts.h"
#include "run/pair_sieve.h"
#include "run/progress_line.h"

namespace zemt {

namespace {

size_t SkipWhile(std::string_view text, size_t at, bool (*keep)(char)) {
    while (at < text.size() && keep(text[at])) ++at;
    return at;
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool HoldsWordError(std::string_view line) {
    static constexpr std::string_view word = "error";
    // The next "e" and the next "E" are each looked up again only once
    // passed: two memchr scans keep the search at memory speed on long lines.
    size_t lower = line.find('e'), upper = line.find('E');
    for (size_t at = std::min(lower, upper); at != std::string_view::npos && at + word.size() <= line.size();
         at = std::min(lower, upper)) {
        if (at == lower)
            lower = line.find('e', at + 1);
        else
            upper = line.find('E', at + 1);
        bool same = true;
        for (size_t k = 1; k < word.size() && same; ++k) same = AsciiLower(line[at + k]) == word[k];
        if (!same) continue;
        const bool startsWord = at == 0 || !IsLetter(line[at - 1]);
        const bool endsWord = at + word.size() == line.size() || !IsLetter(line[at + word.size()]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Most of avrdude's lines hold neither the word "error" nor a cause's
// words: one pass over the line tells, before the searches for each.
bool MayHoldErrorOrCause(std::string_view line) {
    static const PairSieve sieve = [] {
        PairSieve pairs;
        pairs.AddInAnyCase("rr");  // "error"
        AddCausePairs(pairs);
        return pairs;
    }();
    return sieve.MayHold(line);
}

// The count of a report "N bytes of <memory> verified" (or "1 byte of",
// as 7.1 and later say of one byte), or -1. Horspool's search skips ahead by
// the byte under the phrase's end: avrdude's lines are mostly blanks and
// letters that the phrase's end lies far from. Each memory's phrase is
// sought on its own, and the settings' and the fuse's only in the runs that
// verify them.
using SkipTable = std::array<unsigned char, 256>;
constexpr SkipTable SkipsOf(std::string_view words) {
    SkipTable table{};
    table.fill(static_cast<unsigned char>(words.size()));
    for (size_t k = 0; k + 1 < words.size(); ++k)
        table[static_cast<unsigned char>(words[k])] = static_cast<unsigned char>(words.size() - 1 - k);
    return table;
}
constexpr std::string_view kFlashVerified = " of flash verified", kEepromVerified = " of eeprom verified",
                           kFuseVerified = " of hfuse verified";
constexpr SkipTable kFlashSkips = SkipsOf(kFlashVerified), kEepromSkips = SkipsOf(kEepromVerified),
                    kFuseSkips = SkipsOf(kFuseVerified);

// The count before " bytes" or " byte" (of 1 alone) that ends at `at`, or -1.
long CountOfBytes(std::string_view line, size_t at) {
    const std::string_view before = line.substr(0, at);
    if (before.ends_with(" bytes")) return CountBefore(line, at - 6);
    if (before.ends_with(" byte")) return CountBefore(line, at - 5) == 1 ? 1 : -1;
    return -1;
}

long CountBeforePhrase(std::string_view line, std::string_view words, const SkipTable& skip) {
    for (size_t end = words.size() - 1; end < line.size(); end += skip[static_cast<unsigned char>(line[end])]) {
        if (line[end] != words.back() || line.substr(end + 1 - words.size(), words.size()) != words) continue;
        if (const long count = CountOfBytes(line, end + 1 - words.size()); count >= 0) return count;
    }
    return -1;
}

}  // namespace

void ToolReport::Read(std::string_view line, const RunPurpose& purpose) {
    Text withoutName;
    const std::string_view named = WithoutName(line, echoedName, withoutName);
    if (const long bytes = CountBeforePhrase(named, kFlashVerified, kFlashSkips); bytes >= 0) verifiedBytes = bytes;
    if (purpose.VerifiesSettings())
        if (const long bytes = CountBeforePhrase(named, kEepromVerified, kEepromSkips); bytes >= 0)
            eepromVerifiedBytes = bytes;
    if (purpose.WritesTheFuse() && CountBeforePhrase(named, kFuseVerified, kFuseSkips) >= 0) ++fuseVerifications;
    // avrdude's own messages begin at the line's start; the lines that begin
    // with a blank only go on with one or list the part's details.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') return;
    const bool errorSought = firstErrorLine.empty(), causeSought = cause == FailureCause::Unknown;
    if (!(errorSought || causeSought) || !MayHoldErrorOrCause(line)) return;
    if (errorSought && HoldsWordError(line)) firstErrorLine = Text(WithoutProgressMarks(line));
    if (causeSought) cause = FailureCauseOf(line);
}

bool IsFarewellOrNote(std::string_view line) {
    Text lower;
    for (const char c : line) lower += AsciiLower(c);
    return lower.find("done.  thank you") != Text::npos || lower.starts_with("avrdude: safemode:");
}

std::string_view WithoutProgressMarks(std::string_view line) {
    if (!IsProgressLine(line)) return line;
    // The head, the marks, then 6.3's " | 100% 0.00s" where the bar was finished.
    size_t at = SkipWhile(line, kWritingHead.size(), [](char c) { return c == ' ' || c == '#' || c == '-'; });
    if (line.substr(at, 2) == "| ") {
        const size_t percent =
            SkipWhile(line, at + 2, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (percent < line.size() && line[percent] == '%') {
            at = SkipWhile(line, percent + 1, [](char c) {
                return c == ' ' || c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            if (at < line.size() && line[at] == 's') ++at;
        }
    }
    return line.substr(at);
}

}  // namespace zemt
