#pragma once
// The drop-down firmware list. It keeps each entry's text and the file name
// it was made from; the front end's control shows the texts and holds the
// selection.
#include <utility>
#include <vector>

#include "catalogue/firmware_catalogue.h"

namespace zemt {

class FirmwareList : public ItemList {
public:
    using Entry = std::pair<Text, Text>;  // entry text, file name

    void Append(const Text& entry, const Text& fileName) override;
    // Selects the entry by program, without a change notification; an index
    // without an entry leaves no selection.
    void SetSelectedIndex(int index);
    Text SelectedText() const;      // empty when nothing is selected
    Text SelectedFileName() const;  // empty when nothing is selected
    const std::vector<Entry>& Entries() const { return entries_; }

protected:
    // The control's own operations. AddItem may throw when the control is full.
    virtual void AddItem(const Text& entry) = 0;
    virtual int CurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;  // -1: no selection

private:
    const Entry* Selected() const;

    std::vector<Entry> entries_;
};

}  // namespace zemt
