// Every kind of firmware file avrdude takes, good and damaged: a damaged one
// must be refused before avrdude erases the chip.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "run/image_check.h"

namespace zemt {
namespace {

// One Intel HEX record with its checksum.
Text HexRecord(unsigned type, unsigned address, const std::vector<uint8_t>& data) {
    // The longest piece written here is the record's start, nine characters and the closing zero.
    char digits[16];
    // The sum covers the length byte, both address bytes and the type; the loop below adds the
    // data. The address must fit in 16 bits, since a larger one would get more than four digits
    // from %04X.
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(digits, sizeof digits, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    Text record = digits;
    for (const uint8_t byte : data) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        record += digits;
        sum += byte;
    }
    // The checksum brings the sum of all bytes to 0 modulo 256. For 1, 2, 3, 4 at address 0 the
    // sum is 4 + 10 = 0x0E, which gives F2. The outer mask turns 0x100 into 00 when the low byte
    // of the sum is already 0.
    std::snprintf(digits, sizeof digits, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return record + digits;
}

// No data, address 0 and type 1 add up to 1, hence the checksum FF.
const Text kEnd = ":00000001FF\n";

// One S-record with its count and checksum; address of 2, 3 or 4 bytes by type.
Text SRecord(int type, uint32_t address, const std::vector<uint8_t>& data) {
    // Types 0, 1, 5 and 9 fall through to two address bytes.
    const int addressBytes = type == 2 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
    // The count takes in the address, the data and the checksum, but not itself.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(addressBytes + data.size() + 1)};
    for (int k = addressBytes - 1; k >= 0; --k) bytes.push_back(static_cast<uint8_t>(address >> (8 * k)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (const uint8_t byte : bytes) sum += byte;
    // Ones' complement here, not the two's complement of Intel HEX. For S1 with 1, 2, 3, 4 at
    // address 0 the bytes add up to 7 + 10 = 0x11, so the checksum is EE, the text that a damaged
    // case below replaces.
    bytes.push_back(static_cast<uint8_t>(0xFF - (sum & 0xFF)));
    Text record{'S', static_cast<char>('0' + type)};
    char digits[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        record += digits;
    }
    return record + "\n";
}

// An ELF file of one loadable segment of the given size at the given physical address.
Text Elf(uint16_t machine, uint32_t address, uint32_t size, size_t cutTo = 0) {
    // A 52-byte ELF header, a 32-byte program header, then the data from offset 84. Fields not set
    // below stay zero.
    Text file(52 + 32 + size, '\0');
    // Writes the low byte first, to agree with the little-endian mark in byte 5.
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) file[at + k] = static_cast<char>(value >> (8 * k));
    };
    // The literal is split because \x takes every hex digit that follows, and the E of ELF is one.
    file.replace(0, 4, "\x7F" "ELF");
    file[4] = 1;  // 32-bit
    file[5] = 1;  // little-endian
    file[6] = 1;
    put(16, 2, 2);         // executable
    put(18, machine, 2);
    put(28, 52, 4);        // program headers right after this header
    // Size of one program header, then their number.
    put(42, 32, 2);
    put(44, 1, 2);
    put(52, 1, 4);         // loadable
    put(56, 84, 4);        // its bytes right after the program header
    // The virtual address, then the physical one; both get the same value.
    put(60, address, 4);
    put(64, address, 4);
    // Size in the file, then size in memory. They are equal, so the segment has no zero-filled
    // tail.
    put(68, size, 4);
    put(72, size, 4);
    for (size_t k = 84; k < file.size(); ++k) file[k] = static_cast<char>(k * 7 + 1);
    // The headers still claim the full size after the cut, which is what makes the file damaged. A
    // cut to 600 leaves 516 of 1024 data bytes, and one to 40 ends inside the ELF header. 0 means
    // no cut.
    return cutTo ? file.substr(0, cutTo) : file;
}

// The bytes run 7, 20, 33 and so on. As 13 is odd, every 256 bytes in a row hold each byte value
// once, and the first is neither ':' nor 'S' nor the 0x7F of ELF.
Text Binary(size_t size) {
    Text bytes(size, '\0');
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(k * 13 + 7);
    return bytes;
}

// Replaces the first occurrence only. A missing text fails the test, as a case would otherwise run
// on an undamaged image unnoticed.
Text Replaced(Text text, const Text& from, const Text& to) {
    const size_t at = text.find(from);
    if (at == Text::npos) {
        ADD_FAILURE() << "not found: " << from;
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// Expects bare line feeds; a carriage return already there would be kept and doubled.
Text WithLineEnd(const Text& text, const Text& end) {
    Text out;
    for (const char c : text) out += c == '\n' ? end : Text(1, c);
    return out;
}

// Several cases touch the upper edge of the flash: the S2 record puts four bytes at 0x3FFFC,
// ending at the last byte 0x3FFFF, and segment 0x3000 with offset 0xFFF0 gives 0x3FFF0. The S5
// record carries 2, the number of data records before it.
TEST(CheckFirmwareImage, TakesEveryGoodImage) {
    const Text hex20k = testing::IntelHex(testing::FirmwareImage(20480, 1));
    const Text hexFull = testing::IntelHex(testing::FirmwareImage(kFlashBytes, 2));  // linear addresses past 64 KiB
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    struct Case { const char* name; Text image; ImageFormat format; };
    const Case cases[] = {
        {"Intel HEX", hex20k, ImageFormat::IntelHex},
        {"Intel HEX filling the flash to its last byte", hexFull, ImageFormat::IntelHex},
        {"Intel HEX with CR LF", WithLineEnd(hex20k, "\r\n"), ImageFormat::IntelHex},
        {"Intel HEX in lower case", ":0400000001020304f2\n:00000001ff\n", ImageFormat::IntelHex},
        {"Intel HEX with blank lines at its end", hex20k + "\n\r\n  \n", ImageFormat::IntelHex},
        {"Intel HEX without a line end at its end", ":0400000001020304F2\n:00000001FF", ImageFormat::IntelHex},
        {"Intel HEX with a segment address and a start address",
         HexRecord(2, 0, {0x30, 0x00}) + HexRecord(0, 0xFFF0, bytes) + HexRecord(3, 0, {0, 0, 0, 0}) + kEnd,
         ImageFormat::IntelHex},
        {"S-record", SRecord(0, 0, {'h', 'i'}) + SRecord(1, 0x100, bytes) + SRecord(2, 0x3FFFC, bytes) +
                         SRecord(5, 2, {}) + SRecord(9, 0, {}),
         ImageFormat::SRecord},
        {"S-record with a 32-bit address and CR LF", WithLineEnd(SRecord(3, 0, bytes) + SRecord(7, 0, {}), "\r\n"),
         ImageFormat::SRecord},
        {"AVR ELF", Elf(83, 0, 1024), ImageFormat::Elf},
        {"raw binary", Binary(20480), ImageFormat::RawBinary},
        {"raw binary filling the flash", Binary(kFlashBytes), ImageFormat::RawBinary},
    };
    for (const auto& c : cases) {
        const ImageCheck check = CheckFirmwareImage(c.image);
        // EXPECT rather than ASSERT, so one refused image doesn't hide the results of the others.
        EXPECT_TRUE(check.Good()) << c.name << ": " << check.fault;
        EXPECT_EQ(check.format, c.format) << c.name;
    }
}

TEST(CheckFirmwareImage, RefusesEveryDamagedImageAndSaysWhereItIsWrong) {
    const Text hex20k = testing::IntelHex(testing::FirmwareImage(20480, 1));
    const Text line11 = hex20k.substr(10 * 44, 44);  // ":10" + 40 digits + line end
    Text badChecksum = hex20k;
    // Offset 41 is the first checksum digit, after the colon, 8 digits of length, address and
    // type, and 32 of data. The new character is a hex digit too, so the checksum is the only
    // thing wrong.
    badChecksum[10 * 44 + 41] = badChecksum[10 * 44 + 41] == '0' ? '1' : '0';
    const Text cutOff = "it has no end record: the file was cut off, as by a broken download";
    const Text noData = "it holds no data for the flash";
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    // Upper address 4 means 0x40000, the first address past the flash. The message names the last
    // byte of the record, hence 0x40003.
    const Text beyond = HexRecord(4, 0, {0x00, 0x04}) + HexRecord(0, 0x0000, bytes) + kEnd;
    struct Case { const char* name; Text image; Text fault; };
    // Each image should have one fault, so that the message can't come from another check. The
    // halfway cut is rounded down to whole 44-character lines, leaving just the end record
    // missing, while 100 characters are two lines and a colon with 11 digits. The S4 line has a
    // correct checksum: count 3, so FC. The ELF segment at 0x810000 lies where AVR tools place
    // EEPROM, and counts as no flash data rather than as data beyond the flash.
    const Case cases[] = {
        {"one wrong checksum", badChecksum, "line 11 has a wrong checksum"},
        {"cut off halfway", hex20k.substr(0, hex20k.size() / 2 / 44 * 44), cutOff},
        {"cut off inside a record", hex20k.substr(0, 100), "line 3 has an odd number of hex digits"},
        {"a record beyond the flash", beyond, "line 2 puts data at 0x40003, beyond the 256 KiB flash"},
        {"the last record one byte beyond the flash", HexRecord(4, 0, {0x00, 0x03}) + HexRecord(0, 0xFFFD, bytes) + kEnd,
         "line 2 puts data at 0x40000, beyond the 256 KiB flash"},
        {"beyond by segment address", HexRecord(2, 0, {0x40, 0x00}) + HexRecord(0, 0, bytes) + kEnd,
         "line 2 puts data at 0x40003, beyond the 256 KiB flash"},
        {"a saved web page", "<!DOCTYPE html>\n<html><body>404 Not Found</body></html>\n",
         "it is a text file, not firmware (a saved web page or a message from a download, perhaps)"},
        {"an empty file", "", "it is empty"},
        {"only an end record", kEnd, noData},
        {"an x86 program", Elf(62, 0x400000, 64), "it is a program for another kind of processor, not firmware for "
                                                  "the ZEMT Riro"},
        {"an AVR ELF without flash data", Elf(83, 0x810000, 64), noData},
        {"an AVR ELF beyond the flash", Elf(83, 0x3FF00, 512), "it puts data at 0x400FF, beyond the 256 KiB flash"},
        {"an AVR ELF cut off", Elf(83, 0, 1024, 600), "it is an ELF file that was cut off"},
        {"an ELF header cut off", Elf(83, 0, 1024, 40), "it is an ELF file that was cut off"},
        {"raw binary larger than the flash", Binary(kFlashBytes + 1), "it is larger than the 256 KiB flash"},
        {"larger than 16 MiB", Binary(kLargestImageFile + 1),
         "it is larger than 16 MiB, far larger than any firmware for the ZEMT Riro"},
        {"a character that is no hex digit", Replaced(hex20k, line11.substr(0, 12), line11.substr(0, 11) + "G"),
         "line 11 holds a character that is not a hex digit"},
        {"a length byte that does not match", ":0500000001020304F2\n" + kEnd,
         "line 1 is not as long as its length byte says"},
        {"an unknown record type", HexRecord(6, 0, bytes) + kEnd, "line 1 has the unknown record type 0x6"},
        {"a line that is no record", ":0400000001020304F2\nhello\n" + kEnd, "line 2 is not an Intel HEX record"},
        {"an address record of the wrong length", HexRecord(4, 0, {0x00}) + kEnd,
         "line 1 is an address record of the wrong length"},
        {"S-record with a wrong checksum", Replaced(SRecord(1, 0, bytes), "EE\n", "EF\n") + SRecord(9, 0, {}),
         "line 1 has a wrong checksum"},
        {"S-record beyond the flash", SRecord(2, 0x40000, bytes) + SRecord(9, 0, {}),
         "line 1 puts data at 0x40003, beyond the 256 KiB flash"},
        {"S-record without its termination", SRecord(1, 0, bytes), cutOff},
        {"S-record of type S4", SRecord(1, 0, bytes) + "S4030000FC\n" + SRecord(9, 0, {}),
         "line 2 has the unknown record type S4"},
        {"S-record without data", SRecord(0, 0, {}) + SRecord(9, 0, {}), noData},
    };
    for (const auto& c : cases) {
        const ImageCheck check = CheckFirmwareImage(c.image);
        // The whole text is compared, line number and address included, so a new wording in the
        // checker needs the same change in this table.
        EXPECT_EQ(check.fault, c.fault) << c.name;
    }
}

}  // namespace
}  // namespace zemt
