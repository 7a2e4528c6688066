/*
 * Keeps entries_ in step with the control's items, so that the control's current index also finds
 * the file name behind the shown text.
 */
#include "app/firmware_list.h"

namespace zemt {

void FirmwareList::Append(const Text& entry, const Text& fileName) {
    AddItem(entry);
    entries_.emplace_back(entry, fileName);
}

void FirmwareList::SetSelectedIndex(int index) {
    // With three entries, 2 is passed on, while 3 or -5 becomes -1.
    SetCurrentIndex(index >= 0 && static_cast<size_t>(index) < entries_.size() ? index : -1);
}

const FirmwareList::Entry* FirmwareList::Selected() const {
    const int index = CurrentIndex();
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    // Points into the vector, so a later Append may leave it dangling.
    return &entries_[static_cast<size_t>(index)];
}

Text FirmwareList::SelectedText() const {
    const Entry* selected = Selected();
    return selected ? selected->first : Text();
}

Text FirmwareList::SelectedFileName() const {
    const Entry* selected = Selected();
    return selected ? selected->second : Text();
}

}  // namespace zemt
