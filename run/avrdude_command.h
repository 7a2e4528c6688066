#pragma once
// The commands the updater runs, all through a USBasp on an ATmega2560:
// avrdude reading what the part holds of its owner's before the update,
// programming its EESAVE fuse so that the erase keeps the settings, and
// writing a firmware file into its flash, then checking the settings and
// putting the fuse back.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/text.h"
#include "device/part_memory.h"

namespace zemt {

extern const Text kAvrdudeProgram;  // "avrdude", found by the program search

// A write of the high fuse from a value read to another: avrdude first
// verifies that the fuse still holds `from`, and stops there if not, so a
// fuse that was misread or has changed is never written; it then writes
// `to` and verifies it.
struct FuseChange {
    uint8_t from = 0, to = 0;
    bool operator==(const FuseChange&) const = default;
    // The change that puts the fuse back as it was.
    FuseChange Back() const { return {to, from}; }
};

// What the flash run does after the flash, where EESAVE kept the settings.
struct AfterTheFlash {
    bool verifySettings = false;         // the EEPROM compared with the settings this update read (kSettingsFile)
    std::optional<FuseChange> fuseBack;  // then the high fuse put back as it was read
    bool operator==(const AfterTheFlash&) const = default;
};

// The argument vector of
//   avrdude -v -p m2560 -c usbasp -P usb -U flash:w:<file name>
// then, as asked,  -U eeprom:v:settings.hex:i
// and  -U hfuse:v:0x<from>:m -U hfuse:w:0x<to>:m
// The file name is one argument whatever it holds; no shell ever sees it.
std::vector<Text> UpdateCommand(const Text& firmwareFileName, const AfterTheFlash& after);

// avrdude -v -p m2560 -c usbasp -P usb -U hfuse:v:0x<from>:m -U hfuse:w:0x<to>:m
// Run before the flash run, whose chip erase comes before any of its own
// operations: only a run of its own can set the fuse ahead of the erase.
std::vector<Text> FuseCommand(const FuseChange& change);

// The files of the settings' runs, in the hand-over folder: avrdude's raw
// readings of the high fuse, the lock byte and the EEPROM, and the settings
// read, as Intel HEX of the bytes that are not 0xFF, for the check after the
// flash. None ends in ".zemt", so none is ever the image's.
extern const Text kSettingsFile;  // "settings.hex"

// The read first, before anything is written: each memory into its raw
// file in the hand-over folder. For the settings,
// avrdude -v -p m2560 -c usbasp -P usb -U hfuse:r:hfuse.bin:r
//     -U lock:r:lock.bin:r -U eeprom:r:eeprom.bin:r
// It writes nothing to the part.
std::vector<Text> ReadFirstCommand(std::span<const PartMemory> memories);

// The name under which avrdude is handed the image: the firmware file's own
// where every avrdude on every system spells and parses it alike (printable
// ASCII that a Windows file name may hold, no colon, no leading "-" or
// blank, at most 100 characters), else kPlainHandedName. avrdude reads
// "flash:w:a:b" as a file "a" in a format "b", and a name in another code
// page as other bytes.
Text HandedFileName(const Text& firmwareFileName);
extern const Text kPlainHandedName;  // "firmware.zemt"

}  // namespace zemt
