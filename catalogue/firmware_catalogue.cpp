#include "catalogue/firmware_catalogue.h"

namespace zemt {

const Text kEntryLead = "Firmware v. ";
const Text kFirmwarePattern = "*.zemt";

namespace {

constexpr long kEntryLeadLength = 12;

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

void FillFirmwareList(const Text& folderPrefix, ItemList& items, DirectorySearch& search) {
    DirectoryEntry entry;
    if (!search.FindFirst(folderPrefix + kFirmwarePattern, entry)) return;
    SearchCloser closer(search);
    do {
        if (!entry.isFirmwareCandidate) continue;
        const long baseLength = static_cast<long>(entry.name.size()) - kExtensionLength;
        items.Append(kEntryLead + Copy(entry.name, 1, baseLength), entry.name);
    } while (search.FindNext(entry));
}

Text ItemVersion(const Text& entry) {
    return Copy(entry, kEntryLeadLength + 1, static_cast<long>(entry.size()));
}

Text FirmwareExtension(const Text& fileName) {
    if (static_cast<long>(fileName.size()) < kExtensionLength) return kFirmwarePattern.substr(1);
    return fileName.substr(fileName.size() - kExtensionLength);
}

}  // namespace zemt
