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

}  // namespace zemt
