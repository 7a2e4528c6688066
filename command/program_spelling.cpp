#include "command/program_spelling.h"

#include <cctype>

namespace zemt {

ProgramSpelling ChooseSpelling(const ProgramSpellingFacts& facts) {
    if (facts.speaksUtf8) return ProgramSpelling::Utf8;
    if (facts.longPathsSpelt) return ProgramSpelling::Long;
    if (facts.shortPathsSpelt) return ProgramSpelling::Short;
    return ProgramSpelling::Unreachable;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t k = 0; k < text.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != lower[k]) return false;
    return true;
}

}  // namespace

bool ManifestSetsUtf8(std::string_view manifest) {
    constexpr std::string_view kElement = "activeCodePage";
    for (size_t at = manifest.find(kElement); at != std::string_view::npos;
         at = manifest.find(kElement, at + kElement.size())) {
        // An opening tag: "<activeCodePage" or "<prefix:activeCodePage".
        size_t open = at;
        while (open > 0 && manifest[open - 1] != '<' && manifest[open - 1] != '>' && !IsBlank(manifest[open - 1]) &&
               manifest[open - 1] != '/')
            --open;
        if (open == 0 || manifest[open - 1] != '<') continue;
        const size_t after = at + kElement.size();
        if (after >= manifest.size() || (manifest[after] != '>' && !IsBlank(manifest[after]))) continue;
        const size_t close = manifest.find('>', after);
        if (close == std::string_view::npos) return false;
        if (manifest[close - 1] == '/') continue;  // empty: sets nothing
        const size_t end = manifest.find('<', close + 1);
        if (end == std::string_view::npos) return false;
        std::string_view value = manifest.substr(close + 1, end - close - 1);
        while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
        while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
        if (EqualsIgnoringCase(value, "utf-8")) return true;
    }
    return false;
}

}  // namespace zemt
