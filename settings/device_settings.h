#pragma once
// The device's settings: the ATmega2560's 4 KiB EEPROM, where a device keeps
// what is its own (settings, calibration, counters, a serial number). A
// chip erase, which avrdude does before every flash write, erases it too
// unless the EESAVE fuse is programmed. What avrdude read of the part before
// the update decides whether the settings are to be written back after it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace zemt {

constexpr size_t kEepromBytes = 4096;
// Of the high fuse: EESAVE, programmed (0) when a chip erase keeps the EEPROM.
constexpr uint8_t kEesaveBit = 0x08;
// Of the lock byte: LB1 and LB2, both programmed (0) when the part gives no
// valid read of its flash or EEPROM.
constexpr uint8_t kReadLockBits = 0x03;

using EepromBytes = std::vector<uint8_t>;  // kEepromBytes, 0xFF where erased

struct SettingsReading {
    enum class Kind {
        KeptByTheChip,  // EESAVE programmed: the chip erase leaves the EEPROM alone
        Locked,         // the lock bits make every read invalid: nothing can be kept
        Blank,          // every byte is 0xFF: nothing to keep
        ToKeep,         // settings to write back after the flash
        Unreadable,     // avrdude's files are not what it writes for these memories
    };
    Kind kind = Kind::Unreadable;
    EepromBytes eeprom;  // the EEPROM as read, for Blank and ToKeep
    Text problem;        // for Unreadable: which file was wrong, in words
};

// From the files avrdude wrote in raw form: one byte of the high fuse, one
// of the lock byte, and the EEPROM (at most kEepromBytes; a shorter file
// leaves out erased bytes at its end).
SettingsReading ReadSettings(std::string_view highFuse, std::string_view lockByte, std::string_view eeprom);

// How many bytes are not 0xFF: those that are written back.
size_t KeptByteCount(const EepromBytes& eeprom);

// The settings as avrdude is handed them: Intel HEX with only the bytes
// that are not 0xFF, in records of their own, so that an erased byte costs
// no write (milliseconds a byte on real hardware).
Text SettingsHexForm(const EepromBytes& eeprom);

// Whether a copy kept by an earlier update may be written into a device
// whose EEPROM reads so: it is blank, or holds only bytes that the copy
// holds at the same addresses (a write-back cut short). Any other byte
// says that it is another device, or settings changed since.
bool CopyFits(const EepromBytes& device, const EepromBytes& copy);

}  // namespace zemt
