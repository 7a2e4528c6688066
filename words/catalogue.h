#pragma once
// Every sentence the updater says to a person, in the window and its status
// log: one entry per message, named by what it says (words/english.inc).
// The numbers, paths and avrdude's words of a message go into named places,
// written "{name}" in the entry's text. The English of each entry is the
// catalogue's own text; code decides by what a message is, never by its
// words.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/text.h"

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

// The message with its places filled in. A place the message does not name
// is left out; one it names and is not given stays as written ("{name}").
Text Say(Message message, std::initializer_list<Place> places = {});

// The entry as the catalogue holds it, places unfilled, and its name.
std::string_view EnglishOf(Message message);
std::string_view NameOf(Message message);
// Every message, in the catalogue's order.
size_t MessageCount();
Message MessageAt(size_t index);

}  // namespace zemt
