#pragma once
// The device's settings: the part's EEPROM (4 KiB on the ATmega2560), where a device keeps
// what is its own (settings, calibration, counters, a serial number). A
// chip erase, which avrdude does before every flash write, erases it too
// unless the EESAVE fuse is programmed. What avrdude read of the part before
// the update decides whether EESAVE is to be programmed for it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "device/part_memory.h"
#include "device/zemt_riro.h"

namespace zemt {

constexpr size_t kEepromBytes = kRiroPart.eepromBytes;
constexpr uint8_t kEesaveBit = kRiroPart.eesaveBit;
constexpr uint8_t kReadLockBits = kRiroPart.readLockBits;  // LB1 and LB2

// What the settings need read first, each in avrdude's raw format, which
// every avrdude from 6.3 to 8.x reads and writes alike; and the name of
// the copy kept for support.
inline constexpr PartMemory kHighFuse{"hfuse", "hfuse.bin", 1};
inline constexpr PartMemory kLockByte{"lock", "lock.bin", 1};
inline constexpr PartMemory kEeprom{"eeprom", "eeprom.bin", kEepromBytes};
inline constexpr PartMemory kSettingsMemories[] = {kHighFuse, kLockByte, kEeprom};
inline constexpr std::string_view kSettingsCopyName = "settings";

using EepromBytes = std::vector<uint8_t>;  // kEepromBytes, 0xFF where erased

struct SettingsReading {
    enum class Kind {
        KeptByTheChip,  // EESAVE programmed: the chip erase leaves the EEPROM alone
        Locked,         // the lock bits make every read invalid: nothing can be kept
        Blank,          // every byte is 0xFF: nothing to keep
        ToKeep,         // settings that the erase would clear: EESAVE is to be programmed first
        Unreadable,     // avrdude's files are not what it writes for these memories
    };
    Kind kind = Kind::Unreadable;
    uint8_t highFuse = 0;  // as read, for every kind but Unreadable
    // The EEPROM as read, kEepromBytes long, wherever the read is valid:
    // for Blank and ToKeep, and for KeptByTheChip on a part that is not locked.
    EepromBytes eeprom;
    Text problem;  // for Unreadable: which file was wrong, in words
};

// From the files avrdude wrote in raw form: one byte of the high fuse, one
// of the lock byte, and the EEPROM (at most kEepromBytes; a shorter file
// leaves out erased bytes at its end).
SettingsReading ReadSettings(std::string_view highFuse, std::string_view lockByte, std::string_view eeprom);

// The high fuse as read with EESAVE programmed, and every other bit as it was.
constexpr uint8_t WithEesaveProgrammed(uint8_t highFuse) { return static_cast<uint8_t>(highFuse & ~kEesaveBit); }

// How many bytes are not 0xFF: the settings the device holds.
size_t KeptByteCount(const EepromBytes& eeprom);

// The settings as avrdude checks them after the flash, and as their copy
// for support: Intel HEX with only the bytes that are not 0xFF, in records
// of their own, so that the check reads only what the device holds.
Text SettingsHexForm(const EepromBytes& eeprom);

}  // namespace zemt
