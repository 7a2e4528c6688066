#pragma once
// The one form in which avrdude is handed an image of a memory (the flash,
// or the EEPROM's kept bytes): Intel HEX with records of at most 16 bytes
// that end before a gap, an extended linear address record before each
// 64 KiB, and an end record. Every avrdude from 6.3 to 8.x reads it alike.
#include "common/text.h"
#include "firmware/flash_image.h"

namespace zemt {

Text IntelHexForm(const FlashImage& image);

}  // namespace zemt
