#pragma once
// The drop-down firmware list. It keeps each entry's text and the file name
// it was made from; the front end's control (ListControl) shows the texts
// and holds the selection.
#include <utility>
#include <vector>

#include "catalogue/firmware_catalogue.h"
#include "ports/front_end_ports.h"

namespace zemt {

class FirmwareList : public ItemList, protected ListControl {
public:
    using Entry = std::pair<Text, Text>;  // entry text, file name

    void Append(const Text& entry, const Text& fileName) override;
    // Selects the entry by program, without a change notification; an index
    // without an entry leaves no selection.
    void SetSelectedIndex(int index);
    Text SelectedText() const;      // empty when nothing is selected
    Text SelectedFileName() const;  // empty when nothing is selected
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    const Entry* Selected() const;

    std::vector<Entry> entries_;
};

}  // namespace zemt
