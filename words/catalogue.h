#pragma once
// Every sentence the updater says to a person, in the window and its status
// log: one entry per message, named by what it says (words/english.inc).
// The numbers, paths and avrdude's words of a message go into named places,
// written "{name}" in the entry's text. The English of each entry is the
// catalogue's own text; code decides by what a message is, never by its
// words. Each other language is a PO file (words/po/), compiled into the
// program; a message it lacks, or whose places differ, is said in English.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "words/language.h"

namespace zemt {

enum class Message : uint16_t {
#define ZEMT_MESSAGE(name, english) name,
#include "words/english.inc"
#undef ZEMT_MESSAGE
};

// A named place of a message and what goes into it.
struct Place {
    std::string_view name;
    Text value;
};

// The message in the language in use, with its places filled in. A place
// the message does not name is left out; one it names and is not given
// stays as written ("{name}").
Text Say(Message message, std::initializer_list<Place> places = {});

// The language Say speaks from now on; English until a front end chooses.
void UseLanguage(Language language);
Language LanguageInUse();

// The English of a line that Say said in another language, with its places
// filled in English too where they were said; nothing for a line it did not
// say, or said in English. It remembers the most recent lines only.
std::optional<Text> EnglishTwin(std::string_view said);

// The entry as the catalogue holds it, places unfilled, and its name.
std::string_view EnglishOf(Message message);
std::string_view NameOf(Message message);
// A language's entries in its compiled (MO) form, by message: each PO entry
// has the message's name as its context and the English as its msgid. An
// entry of other English (the PO file is older), or whose places differ,
// is left out, as are bytes that are not a MO file: empty where left out.
std::vector<std::string_view> TranslationsIn(std::string_view moBytes);
// The entry in a language, places unfilled; nothing where that language
// lacks it (English never does).
std::optional<std::string_view> TranslationOf(Message message, Language language);
// The names of a text's places, sorted, each once.
std::vector<std::string_view> PlacesOf(std::string_view text);
// Every message, in the catalogue's order.
size_t MessageCount();
Message MessageAt(size_t index);

}  // namespace zemt
