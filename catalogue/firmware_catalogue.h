#pragma once
// Lists the firmware images (*.zemt) of a folder as "Firmware v. <base name>"
// entries (in the language in use), and gives the version text of an entry.
#include "ports/platform_ports.h"
#include "common/text.h"

namespace zemt {

// What comes before the base name in an entry: "Firmware v. " in English.
Text EntryLead();
extern const Text kFirmwarePattern;   // "*.zemt"
constexpr long kExtensionLength = 5;  // ".zemt"

// Where the entries go. Each entry keeps the file name it was made from, so
// the file flashed is the file listed, letter case and all.
class ItemList {
public:
    virtual ~ItemList() = default;
    virtual void Append(const Text& entry, const Text& fileName) = 0;
};

// Appends one entry per firmware file matching prefix + "*.zemt", in name
// order (NameOrderLess), whatever order the search gives. Folders and anything that is not a regular file are
// skipped. Reports nothing; an error raised by the list ends the listing.
void FillFirmwareList(const Text& folderPrefix, ItemList& items, DirectorySearch& search);

// The version text of an entry: everything after the entry lead.
Text ItemVersion(const Text& entry);

// Whether a file name is one the list would show: it ends in ".zemt", in any
// letter case.
bool IsFirmwareFileName(const Text& name);

}  // namespace zemt
