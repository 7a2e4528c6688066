#include "words/catalogue.h"

namespace zemt {

namespace {

struct Entry {
    std::string_view name, english;
};

constexpr Entry kEntries[] = {
#define ZEMT_MESSAGE(name, english) {#name, english},
#include "words/english.inc"
#undef ZEMT_MESSAGE
};

const Entry& EntryOf(Message message) { return kEntries[static_cast<size_t>(message)]; }

}  // namespace

Text Say(Message message, std::initializer_list<Place> places) {
    const std::string_view text = EntryOf(message).english;
    Text said;
    said.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            said.append(text.substr(at));
            break;
        }
        said.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const Place* given = nullptr;
        for (const Place& place : places)
            if (place.name == name) given = &place;
        if (given)
            said.append(given->value);
        else
            said.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return said;
}

std::string_view EnglishOf(Message message) { return EntryOf(message).english; }
std::string_view NameOf(Message message) { return EntryOf(message).name; }
size_t MessageCount() { return std::size(kEntries); }
Message MessageAt(size_t index) { return static_cast<Message>(index); }

}  // namespace zemt
