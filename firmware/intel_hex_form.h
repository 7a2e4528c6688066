#pragma once
// The one form in which avrdude is handed a flash image: Intel HEX with
// 16-byte records, an extended linear address record before each 64 KiB,
// and an end record. Every avrdude from 6.3 to 8.x reads it the same way.
#include "common/text.h"
#include "firmware/flash_image.h"

namespace zemt {

Text IntelHexForm(const FlashImage& image);

}  // namespace zemt
