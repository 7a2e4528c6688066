#include "words/catalogue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "words/compiled_translations.h"
#include "words/mo_file.h"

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

using Translations = std::vector<std::string_view>;

}  // namespace

Translations TranslationsIn(std::string_view moBytes) {
    Translations texts(std::size(kEntries));
    const MoFile mo(moBytes);
    std::unordered_map<std::string_view, size_t> byName;
    for (size_t k = 0; k < std::size(kEntries); ++k) byName.emplace(kEntries[k].name, k);
    for (uint32_t k = 0; k < mo.Count(); ++k) {
        const auto original = mo.Original(k);
        const auto translation = mo.Translation(k);
        if (!original || !translation || translation->empty()) continue;
        const size_t separator = original->find('\x04');
        if (separator == std::string_view::npos) continue;  // the header, or an entry without a name
        const auto found = byName.find(original->substr(0, separator));
        if (found == byName.end()) continue;
        const std::string_view english = kEntries[found->second].english;
        if (original->substr(separator + 1) != english || PlacesOf(*translation) != PlacesOf(english)) continue;
        texts[found->second] = *translation;
    }
    return texts;
}

namespace {

const Translations& TranslationsOf(Language language) {
    static const std::array<Translations, 3> all{TranslationsIn(CompiledTranslation(Language::English)),
                                                 TranslationsIn(CompiledTranslation(Language::German)),
                                                 TranslationsIn(CompiledTranslation(Language::Russian))};
    return all[static_cast<size_t>(language)];
}

std::atomic<Language> inUse{Language::English};

// The lines said in another language, and their English, the newest kept.
class Twins {
public:
    void Remember(const Text& said, Text english) {
        const std::lock_guard lock(mutex_);
        if (english_.emplace(said, std::move(english)).second) order_.push_back(said);
        if (order_.size() > kKept) {
            english_.erase(order_.front());
            order_.pop_front();
        }
    }
    std::optional<Text> Find(std::string_view said) const {
        const std::lock_guard lock(mutex_);
        const auto found = english_.find(Text(said));
        if (found == english_.end()) return std::nullopt;
        return found->second;
    }

private:
    static constexpr size_t kKept = 4096;  // far more lines than one update says
    mutable std::mutex mutex_;
    std::unordered_map<Text, Text> english_;
    std::deque<Text> order_;
};

Twins& TheTwins() {
    static Twins twins;
    return twins;
}

template <typename ValueOf>
Text Filled(std::string_view text, std::initializer_list<Place> places, ValueOf valueOf) {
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
            said.append(valueOf(given->value));
        else
            said.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return said;
}

}  // namespace

Text Say(Message message, std::initializer_list<Place> places) {
    const std::string_view english = EntryOf(message).english;
    const std::optional<std::string_view> shown = TranslationOf(message, LanguageInUse());
    const auto asGiven = [](const Text& value) -> const Text& { return value; };
    if (!shown || *shown == english) return Filled(english, places, asGiven);
    Text said = Filled(*shown, places, asGiven);
    TheTwins().Remember(said,
                        Filled(english, places, [](const Text& value) { return EnglishTwin(value).value_or(value); }));
    return said;
}

void UseLanguage(Language language) { inUse = language; }
Language LanguageInUse() { return inUse; }

std::optional<Text> EnglishTwin(std::string_view said) { return TheTwins().Find(said); }

std::string_view EnglishOf(Message message) { return EntryOf(message).english; }
std::string_view NameOf(Message message) { return EntryOf(message).name; }

std::optional<std::string_view> TranslationOf(Message message, Language language) {
    if (language == Language::English) return EntryOf(message).english;
    const std::string_view text = TranslationsOf(language)[static_cast<size_t>(message)];
    if (text.empty()) return std::nullopt;
    return text;
}

std::vector<std::string_view> PlacesOf(std::string_view text) {
    std::vector<std::string_view> places;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        places.push_back(text.substr(open + 1, close - open - 1));
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

size_t MessageCount() { return std::size(kEntries); }
Message MessageAt(size_t index) { return static_cast<Message>(index); }

}  // namespace zemt
