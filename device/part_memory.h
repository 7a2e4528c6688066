#pragma once
// One memory of the part that avrdude reads into the hand-over folder
// before anything is written: an update reads first what it must keep.
#include <cstddef>
#include <string_view>

namespace zemt {

struct PartMemory {
    std::string_view avrdudeName;  // avrdude's memory name in -U: "hfuse", "eeprom"
    std::string_view file;         // the raw file it is read into, in the hand-over folder
    size_t bytes;                  // the most it holds: a longer file is read as longer
};

}  // namespace zemt
