#include "words/language.h"

#include <cctype>

namespace zemt {

namespace {

struct Known {
    Language language;
    std::string_view code;
    uint16_t windowsPrimary;  // PRIMARYLANGID of a Windows language ID
};
constexpr Known kKnown[] = {
    {Language::English, "en", 0x09},
    {Language::German, "de", 0x07},
    {Language::Russian, "ru", 0x19},
};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string_view CodeOf(Language language) {
    for (const Known& known : kKnown)
        if (known.language == language) return known.code;
    return "en";
}

std::optional<Language> LanguageOfName(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Two letters, then the end or a separator: "de", "de_DE", "de-AT", "de.UTF-8", "de@euro".
    if (name.size() > 2 && std::string_view("_-.@").find(name[2]) == std::string_view::npos) return std::nullopt;
    for (const Known& known : kKnown)
        if (Lower(name[0]) == known.code[0] && Lower(name[1]) == known.code[1]) return known.language;
    return std::nullopt;
}

Language ChooseLanguage(const LocaleVariables& variables) {
    const std::string_view locale = !variables.lcAll.empty()        ? variables.lcAll
                                    : !variables.lcMessages.empty() ? variables.lcMessages
                                                                    : variables.lang;
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return Language::English;
    for (std::string_view wishes = variables.languageList; !wishes.empty();) {
        const size_t colon = wishes.find(':');
        const std::string_view wish = wishes.substr(0, colon);
        if (const auto language = LanguageOfName(wish)) return *language;
        if (colon == std::string_view::npos) break;
        wishes.remove_prefix(colon + 1);
    }
    return LanguageOfName(locale).value_or(Language::English);
}

Language LanguageOfWindowsUi(uint16_t languageId) {
    const uint16_t primary = languageId & 0x3ff;
    for (const Known& known : kKnown)
        if (known.windowsPrimary == primary) return known.language;
    return Language::English;
}

}  // namespace zemt
