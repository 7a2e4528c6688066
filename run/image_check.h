#pragma once
// Checks a firmware image before avrdude sees it. avrdude erases the chip
// before it reads the file, so a file that it would refuse, or flash only in
// part, must never reach it.
#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace zemt {

constexpr size_t kFlashBytes = 256 * 1024;              // the ATmega2560's flash
constexpr size_t kLargestImageFile = 16 * 1024 * 1024;  // anything larger is refused unread

enum class ImageFormat { Elf, IntelHex, SRecord, RawBinary };

struct ImageCheck {
    ImageFormat format = ImageFormat::RawBinary;
    Text fault;  // what is wrong and where, in words ("line 11 has a wrong checksum"); empty if good
    bool Good() const { return fault.empty(); }
};

// Detects the format as avrdude does (an ELF header; a first line beginning
// with ":" for Intel HEX, with "S" and a digit for an S-record; otherwise raw
// binary) and checks the whole image against the flash. The caller reads at
// most kLargestImageFile + 1 bytes: more than kLargestImageFile is refused.
ImageCheck CheckFirmwareImage(std::string_view image);

}  // namespace zemt
