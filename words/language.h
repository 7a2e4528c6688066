#pragma once
// The languages the updater speaks, and the rules that choose one from what
// the system says of its user: English unless the user's system asks for
// one the updater carries.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zemt {

enum class Language : uint8_t { English, German, Russian };

// "en", "de", "ru".
std::string_view CodeOf(Language language);
// The language of a locale or language name ("de", "de_DE.UTF-8",
// "ru_RU@latin", "de-AT"), by its first two letters; nothing for one the
// updater does not carry.
std::optional<Language> LanguageOfName(std::string_view name);

// What POSIX says of the user's language, each unset or empty when absent.
struct LocaleVariables {
    std::string_view languageList = {};  // LANGUAGE: "de:en", gettext's list of wishes
    std::string_view lcAll = {}, lcMessages = {}, lang = {};
};
// gettext's rule: the messages' locale is LC_ALL, else LC_MESSAGES, else
// LANG. Under the C (or POSIX) locale, and with none set, English alone.
// Otherwise LANGUAGE's list, first wish first, where it names one the
// updater carries (English ends the list), then the locale's own language.
Language ChooseLanguage(const LocaleVariables& variables);

// Windows: the user's UI language (GetUserDefaultUILanguage), by its
// primary language.
Language LanguageOfWindowsUi(uint16_t languageId);

}  // namespace zemt
