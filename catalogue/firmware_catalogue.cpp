#include "catalogue/firmware_catalogue.h"

#include <algorithm>
#include <vector>

#include "catalogue/name_order.h"
#include "words/catalogue.h"

namespace zemt {

const Text kFirmwarePattern = "*.zemt";

namespace {

class SearchCloser {
public:
    explicit SearchCloser(DirectorySearch& search) : search_(search) {}
    ~SearchCloser() { search_.Close(); }
    SearchCloser(const SearchCloser&) = delete;
    SearchCloser& operator=(const SearchCloser&) = delete;

private:
    DirectorySearch& search_;
};

}  // namespace

Text EntryLead() { return Say(Message::FirmwareEntry, {{"version", ""}}); }

void FillFirmwareList(const Text& folderPrefix, ItemList& items, DirectorySearch& search) {
    std::vector<Text> names;
    {
        DirectoryEntry entry;
        if (!search.FindFirst(folderPrefix + kFirmwarePattern, entry)) return;
        SearchCloser closer(search);
        do {
            if (entry.isFirmwareCandidate) names.push_back(entry.name);
        } while (search.FindNext(entry));
    }
    // The first entry is the one selected at start: it must not depend on
    // how the file system happens to store the names.
    std::sort(names.begin(), names.end(), NameOrderLess);
    for (const Text& name : names) {
        const long baseLength = static_cast<long>(name.size()) - kExtensionLength;
        items.Append(Say(Message::FirmwareEntry, {{"version", Copy(name, 1, baseLength)}}), name);
    }
}

Text ItemVersion(const Text& entry) {
    return Copy(entry, static_cast<long>(EntryLead().size()) + 1, static_cast<long>(entry.size()));
}

bool IsFirmwareFileName(const Text& name) {
    // A shorter name would put the start of the comparison below before its first character.
    if (static_cast<long>(name.size()) < kExtensionLength) return false;
    const Text extension = kFirmwarePattern.substr(1);
    return std::equal(extension.begin(), extension.end(), name.end() - kExtensionLength,
                      [](char wanted, char c) { return AsciiLower(c) == wanted; });
}

}  // namespace zemt
