#pragma once
// The two commands the updater runs, both through a USBasp on an ATmega2560:
// avrdude reading what the part holds of its owner's before the update, and
// avrdude writing a firmware file into its flash, and the kept settings
// into its EEPROM after it.
#include <vector>

#include "common/text.h"

namespace zemt {

extern const Text kAvrdudeProgram;  // "avrdude", found by the program search

// The argument vector of
//   avrdude -v -p m2560 -c usbasp -P usb -U flash:w:<file name>
// and, with the settings written back,  -U eeprom:w:settings.hex:i
// The file name is one argument whatever it holds; no shell ever sees it.
std::vector<Text> UpdateCommand(const Text& firmwareFileName, bool writeSettingsBack = false);

// The files of the settings' runs, in the hand-over folder: avrdude's raw
// readings of the high fuse, the lock byte and the EEPROM, and the settings
// handed back as Intel HEX. None ends in ".zemt", so none is ever the image's.
extern const Text kHighFuseFile;  // "hfuse.bin"
extern const Text kLockFile;      // "lock.bin"
extern const Text kEepromFile;    // "eeprom.bin"
extern const Text kSettingsFile;  // "settings.hex"

// avrdude -v -p m2560 -c usbasp -P usb -U hfuse:r:hfuse.bin:r
//     -U lock:r:lock.bin:r -U eeprom:r:eeprom.bin:r
// Memory names and the raw format that every avrdude from 6.3 to 8.x reads
// and writes alike; it writes nothing to the part.
std::vector<Text> SettingsReadCommand();

// The name under which avrdude is handed the image: the firmware file's own
// where every avrdude on every system spells and parses it alike (printable
// ASCII that a Windows file name may hold, no colon, no leading "-" or
// blank, at most 100 characters), else kPlainHandedName. avrdude reads
// "flash:w:a:b" as a file "a" in a format "b", and a name in another code
// page as other bytes.
Text HandedFileName(const Text& firmwareFileName);
extern const Text kPlainHandedName;  // "firmware.zemt"

}  // namespace zemt
