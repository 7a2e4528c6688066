#pragma once
// The one command the updater runs: avrdude writing a firmware file into the
// flash of the ATmega2560 through a USBasp.
#include <vector>

#include "common/text.h"

namespace zemt {

extern const Text kAvrdudeProgram;  // "avrdude", found by the program search

// The argument vector of
//   avrdude -v -p m2560 -c usbasp -P usb -U flash:w:<file name>
// The file name is one argument whatever it holds; no shell ever sees it.
std::vector<Text> UpdateCommand(const Text& firmwareFileName);

// The name under which avrdude is handed the image: the firmware file's own
// where every avrdude on every system spells and parses it alike (printable
// ASCII that a Windows file name may hold, no colon, no leading "-" or
// blank, at most 100 characters), else kPlainHandedName. avrdude reads
// "flash:w:a:b" as a file "a" in a format "b", and a name in another code
// page as other bytes.
Text HandedFileName(const Text& firmwareFileName);
extern const Text kPlainHandedName;  // "firmware.zemt"

}  // namespace zemt
