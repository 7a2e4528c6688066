#pragma once
// The microcontroller the updater programs, described once: avrdude's name
// for it, and the sizes that the file's checks, the settings and the lines
// count in.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemt {

struct TargetPart {
    std::string_view avrdudeName;  // avrdude's -p
    size_t flashBytes;             // the largest image the part holds
    size_t eepromBytes;            // the settings' memory, read whole before an update
    uint8_t eesaveBit;             // of the high fuse: programmed (0) when a chip erase keeps the EEPROM
    uint8_t readLockBits;          // of the lock byte: both programmed (0) when it gives no valid read
};

inline constexpr TargetPart kAtmega2560{
    .avrdudeName = "m2560", .flashBytes = 256 * 1024, .eepromBytes = 4096, .eesaveBit = 0x08, .readLockBits = 0x03};

}  // namespace zemt
