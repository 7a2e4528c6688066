// The languages: each one complete, chosen as each system says, said with
// its English kept beside it, and a translation that does not fit its
// message never said.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/firmware_catalogue.h"
#include "words/catalogue.h"
#include "words/language.h"
#include "words/mo_file.h"

namespace zemt {
namespace {

// English is not in this list because its texts are what the translations are measured against.
// The completeness test visits just the languages named here.
constexpr Language kTranslated[] = {Language::German, Language::Russian};

// Says in a language for the length of a test, then in English again.
class SpokenIn {
public:
    // The language is a setting shared by the whole program, so it stays changed until something
    // sets it again.
    explicit SpokenIn(Language language) { UseLanguage(language); }
    // Runs even when a failed ASSERT leaves the test early, so later tests start in English. It
    // goes to English, not to whatever language was in use before.
    ~SpokenIn() { UseLanguage(Language::English); }
};

TEST(Translations, EveryLanguageHasEveryMessageWithTheSamePlaces) {
    for (const Language language : kTranslated) {
        for (size_t k = 0; k < MessageCount(); ++k) {
            const Message message = MessageAt(k);
            const auto text = TranslationOf(message, language);
            // An ASSERT, since the next check dereferences the text. The first gap therefore ends
            // the whole test, with the remaining messages and languages unvisited.
            ASSERT_TRUE(text) << CodeOf(language) << " lacks " << NameOf(message);
            EXPECT_EQ(PlacesOf(*text), PlacesOf(EnglishOf(message))) << CodeOf(language) << " " << NameOf(message);
        }
        // The version is read back from the end of an entry.
        EXPECT_TRUE(TranslationOf(Message::FirmwareEntry, language)->ends_with("{version}")) << CodeOf(language);
    }
}

TEST(Translations, SayFollowsTheLanguageAndRemembersTheEnglish) {
    const SpokenIn german(Language::German);
    EXPECT_EQ(Say(Message::Done), "Fertig!");
    // A said place is said in English too in the line's English.
    const Text reason = Say(Message::NoProgramNamed);
    // The reason goes in already translated. The line's English can only contain "no program was
    // named" because the Say that made the reason has its English on record.
    const Text line = Say(Message::NotStarted, {{"program", "avrdude"}, {"reason", reason}});
    EXPECT_EQ(line, "avrdude ließ sich nicht starten: es wurde kein Programm genannt");
    EXPECT_EQ(EnglishTwin(line), "avrdude could not be started: no program was named");
    EXPECT_EQ(EnglishTwin("a line never said"), std::nullopt);

    // Switching by hand is fine while the guard is alive, as its destructor sets English whatever
    // the language is by then.
    UseLanguage(Language::Russian);
    EXPECT_EQ(Say(Message::ProgrammerConnected, {{"programmer", "USBasp"}}), "Программатор USBasp подключён.");
    UseLanguage(Language::English);
    const Text english = Say(Message::Done);
    EXPECT_EQ(english, "Done!");
    EXPECT_EQ(EnglishTwin(english), std::nullopt);  // English has no twin
}

TEST(Translations, TheListSpeaksTheLanguageAndItsVersionsReadBack) {
    const SpokenIn russian(Language::Russian);
    EXPECT_EQ(Say(Message::FirmwareEntry, {{"version", "1.2"}}), "Прошивка в. 1.2");
    EXPECT_EQ(ItemVersion("Прошивка в. 1.2"), "1.2");
    // A lead with nothing after it yields an empty version.
    EXPECT_EQ(ItemVersion(EntryLead()), "");
}

// A MO file as msgfmt writes it: the header, then entries sorted by original.
std::string MoFileOf(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian = false) {
    std::sort(entries.begin(), entries.end());
    // Writes the four bytes by shifting, so the result does not depend on the machine's own byte
    // order: 0x950412de becomes 95 04 12 de in big-endian and de 12 04 95 in little-endian.
    const auto word = [bigEndian](std::string& out, uint32_t value) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>(value >> (bigEndian ? 24 - 8 * k : 8 * k));
    };
    const uint32_t count = static_cast<uint32_t>(entries.size());
    // The header is seven 4-byte words, 28 bytes, and each table row is a length and an offset, 8
    // bytes. With six entries the originals' table starts at 28, the translations' at 76 and the
    // strings at 124.
    const uint32_t originals = 28, translations = originals + 8 * count;
    uint32_t at = translations + 8 * count;
    std::string head, tables, strings;
    // Originals go first, then translations, both in the sorted order, so row k of one table
    // belongs to row k of the other.
    for (const bool original : {true, false})
        for (const auto& [from, to] : entries) {
            const std::string& text = original ? from : to;
            word(tables, static_cast<uint32_t>(text.size()));
            // Offsets count from the start of the file and must be taken before the string is
            // appended. The length above leaves out the closing NUL.
            word(tables, at + static_cast<uint32_t>(strings.size()));
            strings += text + '\0';
        }
    for (const uint32_t value : {0x950412deu, 0u, count, originals, translations, 0u, 0u}) word(head, value);
    return head + tables + strings;
}

// The message's name is the gettext context, parted by byte 4 from the English text. A changed
// English text thus makes a different key, and the old translation is no longer found.
std::string Key(Message message) { return std::string(NameOf(message)) + '\x04' + std::string(EnglishOf(message)); }

TEST(Translations, OnlyAnEntryOfTheCurrentEnglishWithItsOwnPlacesIsTaken) {
    for (const bool bigEndian : {false, true}) {
        // The literal for Done is split after \x04 because the F of "Finished!" is a hex digit and
        // would be read as part of the escape.
        const std::string mo = MoFileOf({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                         {Key(Message::FileGone), "Weg: {file}"},
                                         {"Done\x04"
                                          "Finished!",
                                          "Fertig!"},                                         // older English
                                         {Key(Message::FileUnreadable), "{datei} unlesbar"},  // a place misspelt
                                         {Key(Message::Verifying), ""},                       // untranslated
                                         {"NoSuchMessage\x04x", "y"}},
                                        bigEndian);
        const auto texts = TranslationsIn(mo);
        // The result has one slot per message, indexed by the message's value; this must hold
        // before the lookups below.
        ASSERT_EQ(texts.size(), MessageCount());
        EXPECT_EQ(texts[static_cast<size_t>(Message::FileGone)], "Weg: {file}") << bigEndian;
        // Refused entries leave their slot empty, as if the file had never held them.
        for (const Message left : {Message::Done, Message::FileUnreadable, Message::Verifying})
            EXPECT_EQ(texts[static_cast<size_t>(left)], "") << NameOf(left);
        // Cut anywhere, it reads no byte outside itself and takes nothing it cannot read whole.
        for (size_t length = 0; length < mo.size(); ++length) {
            // Even a cut of length 0 must give a slot for each message, since the result is
            // indexed without a size check.
            const auto cut = TranslationsIn(std::string_view(mo).substr(0, length));
            EXPECT_TRUE(cut[static_cast<size_t>(Message::FileGone)].empty() ||
                        cut[static_cast<size_t>(Message::FileGone)] == "Weg: {file}");
        }
    }
    // At 37 bytes the text is longer than the header, so it is the magic number that must turn it
    // down, not the length.
    EXPECT_EQ(MoFile("not a MO file at all, but long enough").Count(), 0u);
}

TEST(Language, EachSystemsWordsChooseItsLanguage) {
    const struct {
        LocaleVariables variables;
        Language language;
    } cases[] = {
        {{}, Language::English},
        {{.lang = "de_DE.UTF-8"}, Language::German},
        {{.lang = "ru_RU.UTF-8"}, Language::Russian},
        {{.lang = "fr_FR.UTF-8"}, Language::English},
        {{.lcMessages = "ru_RU.UTF-8", .lang = "de_DE.UTF-8"}, Language::Russian},
        {{.lcAll = "de_AT", .lcMessages = "ru_RU", .lang = "ru_RU"}, Language::German},
        {{.lcAll = "C", .lang = "de_DE.UTF-8"}, Language::English},       // C wins over what it hides
        {{.languageList = "de", .lcAll = "C.UTF-8"}, Language::English},  // LANGUAGE is ignored under C
        {{.languageList = "fr:ru:de", .lang = "de_DE.UTF-8"}, Language::Russian},
        {{.languageList = "en:de", .lang = "de_DE.UTF-8"}, Language::English},
        {{.languageList = "fr", .lang = "de_DE.UTF-8"}, Language::German},
        {{.lang = "POSIX"}, Language::English},
        {{.lang = "deutsch"}, Language::English},
        {{.lang = "de@euro"}, Language::German},
    };
    // In the rows, LC_ALL beats LC_MESSAGES, which beats LANG. A LANGUAGE list is walked from the
    // left to the first language carried: "fr:ru:de" skips French and gives Russian, while "fr"
    // alone falls back to LANG.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLanguage(c.variables), c.language) << c.variables.languageList << "|" << c.variables.lcAll
                                                           << "|" << c.variables.lcMessages << "|" << c.variables.lang;
    EXPECT_EQ(LanguageOfWindowsUi(0x0407), Language::German);   // de-DE
    // The low ten bits of a Windows language identifier are the language, the rest the region:
    // 0x0c07 and 0x0407 both leave 0x07, German.
    EXPECT_EQ(LanguageOfWindowsUi(0x0c07), Language::German);   // de-AT
    EXPECT_EQ(LanguageOfWindowsUi(0x0419), Language::Russian);  // ru-RU
    EXPECT_EQ(LanguageOfWindowsUi(0x0409), Language::English);
    EXPECT_EQ(LanguageOfWindowsUi(0x040c), Language::English);  // fr-FR: not carried
}

}  // namespace
}  // namespace zemt
