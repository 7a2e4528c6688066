#pragma once
// Reads a firmware file once into the flash image it means, and refuses any
// file that is damaged or no program for the ATmega2560. avrdude erases the
// chip before it reads a file, so it is only ever handed the image read
// here, never the user's file.
#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "firmware/flash_image.h"

namespace zemt {

constexpr size_t kLargestImageFile = 16 * 1024 * 1024;  // anything larger is refused unread

enum class ImageFormat { Elf, IntelHex, SRecord, RawBinary };

struct FirmwareFile {
    enum class Fault {
        None,
        Damaged,      // the file is broken: "is damaged: line 11 has a wrong checksum"
        NotFirmware,  // the file is whole but holds no firmware: "is text saved as UTF-16, ..."
    };
    ImageFormat format = ImageFormat::RawBinary;
    FlashImage image;
    Fault fault = Fault::None;
    Text what;  // what is wrong and where, in words; empty if good
    bool Good() const { return fault == Fault::None; }
};

// Intel HEX (records of up to 255 data bytes), S-record (S0 to S9),
// an AVR ELF executable (the sections inside its loadable segments, as
// avrdude reads it) or raw binary; the format is told by what the file
// holds, behind any byte order mark or blank lines. UTF-16 text is read as
// the ASCII it spells. The caller reads at most kLargestImageFile + 1 bytes:
// more than kLargestImageFile is refused.
FirmwareFile ReadFirmwareFile(std::string_view file);

// The reason shown after "Firmware update: Faild!" for a refused file.
Text RefusalReason(const Text& fileName, const FirmwareFile& read);

}  // namespace zemt
