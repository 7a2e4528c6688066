// Every kind of firmware file avrdude takes, good and damaged, read into the
// image it means: a damaged one, or one that is no program, must be refused
// before avrdude erases the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "firmware/firmware_file.h"

namespace zemt {
namespace {

// One Intel HEX record: its length, address, type and data, with its checksum.
Text HexRecord(unsigned type, unsigned address, const std::vector<uint8_t>& data) {
    // The address goes in high byte first. For type 0, address 0 and data 0C 94 00 00 the bytes
    // add up to 0xA4, and the checksum is what brings the sum to 0 modulo 256: 0x5C, giving
    // ":040000000C9400005C".
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address), static_cast<uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return testing::Record(":", bytes, true);
}

const Text kEnd = ":00000001FF\n";

// One S-record with its count and checksum; address of 2, 3 or 4 bytes by type.
Text SRecord(int type, uint32_t address, const std::vector<uint8_t>& data) {
    // S2, S6 and S8 carry 3 address bytes, S3 and S7 carry 4, and the other types 2.
    const int addressBytes = type == 2 || type == 6 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
    // The length byte counts the address, the data and the checksum, but not itself: an S1 record
    // with 4 data bytes has length 7. It must fit in one byte, so an S1 record holds at most 252
    // data bytes.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(addressBytes + data.size() + 1)};
    for (int k = addressBytes - 1; k >= 0; --k) bytes.push_back(static_cast<uint8_t>(address >> (8 * k)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return testing::Record(Text{'S', static_cast<char>('0' + type)}, bytes, false);
}

// An ELF executable of one loadable segment of the given size at the given
// physical address, with a section table that names the segment's bytes as
// one section of program bits (unless told otherwise).
struct ElfShape {
    // The ELF machine number of AVR. The case of a foreign processor sets 62, which is x86-64.
    uint16_t machine = 83;
    uint16_t type = 2;  // executable
    bool sections = true;
};
// cutTo shortens the finished file to that many bytes, to imitate a broken download; 0 leaves it
// whole. The headers still describe the full size, which is what makes the cut detectable.
Text Elf(uint32_t address, uint32_t size, ElfShape shape = {}, size_t cutTo = 0) {
    // The file header takes 52 bytes and the single program header 32, so the segment's data
    // starts at 84. With a size of 1024 the section table starts at 1108, and its two entries of
    // 40 bytes end the file at 1188.
    const size_t dataAt = 52 + 32, sectionsAt = dataAt + size;
    Text file(sectionsAt + (shape.sections ? 2 * 40 : 0), '\0');
    // Writes a number low byte first, matching the little-endian mark in the header: 83 in two
    // bytes becomes 53 00.
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) file[at + k] = static_cast<char>(value >> (8 * k));
    };
    // The literal is split because E is a hex digit too, and an unbroken "\x7FELF" would read it
    // as part of the escape.
    file.replace(0, 4,
                 "\x7F"
                 "ELF");
    file[4] = 1;  // 32-bit
    file[5] = 1;  // little-endian
    file[6] = 1;
    put(16, shape.type, 2);
    put(18, shape.machine, 2);
    put(28, 52, 4);  // program headers right after this header
    put(42, 32, 2);
    put(44, 1, 2);
    // Without sections these header fields stay zero, which in ELF means that there is no section
    // table.
    if (shape.sections) {
        put(32, static_cast<uint32_t>(sectionsAt), 4);
        put(46, 40, 2);
        put(48, 2, 2);  // the null section and one of program bits
        // Skips the first entry, which ELF reserves as the null section and which is already all
        // zeros.
        const size_t text = sectionsAt + 40;
        put(text + 4, 1, 4);  // program bits
        put(text + 8, 6, 4);  // allocated, executable
        put(text + 12, address, 4);
        put(text + 16, static_cast<uint32_t>(dataAt), 4);  // its bytes: the segment's
        put(text + 20, size, 4);
    }
    put(52, 1, 4);  // loadable
    put(56, static_cast<uint32_t>(dataAt), 4);
    // The virtual and the physical address are the same here, and so are the sizes in the file and
    // in memory, so the segment has no part that would have to be filled with zeros.
    put(60, address, 4);
    put(64, address, 4);
    put(68, size, 4);
    put(72, size, 4);
    // The value depends on the position in the file, not on the address, so that data taken from a
    // wrong offset shows up. The first byte, at 84, would be 0x4D before the jump replaces it.
    for (size_t k = dataAt; k < sectionsAt; ++k) file[k] = static_cast<char>(k * 7 + 1);
    if (size >= 2) {  // a jmp at address 0
        file[dataAt] = '\x0C';
        file[dataAt + 1] = '\x94';
    }
    return cutTo ? file.substr(0, cutTo) : file;
}

// Because 13 is odd, the pattern repeats only after 256 bytes, so shifted or missing bytes are
// noticed. The jump takes the first two bytes, so the size must be at least 2.
Text Binary(size_t size) {
    Text bytes(size, '\0');
    for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(k * 13 + 7);
    bytes.replace(0, 2, "\x0C\x94");  // a jmp at address 0
    return bytes;
}

std::vector<uint8_t> Bytes(const Text& file) { return {file.begin(), file.end()}; }

Text Replaced(Text text, const Text& from, const Text& to) {
    const size_t at = text.find(from);
    // Reports a failure if the text is missing; otherwise a case could run on a file that was
    // never damaged. Only the first occurrence is replaced.
    if (at == Text::npos) {
        ADD_FAILURE() << "not found: " << from;
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

Text WithLineEnd(const Text& text, const Text& end) {
    Text out;
    for (const char c : text) out += c == '\n' ? end : Text(1, c);
    return out;
}

// Text as Windows tools save it in UTF-16, with its byte order mark.
Text Utf16(const Text& ascii, bool littleEndian, bool mark = true) {
    Text out = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    // Each input byte becomes one code unit with a zero high byte, so input up to 0xFF stands for
    // the Latin-1 letter of that value: \xE9 is an e with an acute accent. The braces build a text
    // of two characters and so keep the zero byte, where a string literal would end.
    for (const char c : ascii) out += littleEndian ? Text{c, '\0'} : Text{'\0', c};
    return out;
}

// The flash as a file puts it: bytes from address 0.
std::vector<uint8_t> FlashOf(const FirmwareFile& read, size_t size) {
    const auto& flash = read.image.ErasedFlashWithImage();
    // The size must not be larger than the flash array, because the iterator is not checked.
    return {flash.begin(), flash.begin() + size};
}

// AVR stores words low byte first, so these are 0x940C and 0x0072. The jump target counts words:
// 0x72 times 2 is byte address 0xE4.
const std::vector<uint8_t> kProgram{0x0C, 0x94, 0x72, 0x00};  // jmp 0xE4

TEST(ReadFirmwareFile, ReadsEveryGoodFileIntoTheImageItMeans) {
    const std::vector<uint8_t> image20k = testing::FirmwareImage(20480, 1);
    const Text hex20k = testing::IntelHex(image20k);
    const Text hexFull = testing::IntelHex(testing::FirmwareImage(kFlashBytes, 2));  // linear addresses past 64 KiB
    struct Case {
        const char* name;
        Text file;
        ImageFormat format;
        // Left empty where a case checks only that the file is accepted and its format recognised.
        std::vector<uint8_t> flash;
    };
    // Several cases touch the edge of the 256 KiB flash. Segment 0x3000 times 16 plus 0xFFF0 gives
    // 0x3FFF0, and the S2 record at 0x3FFFC fills the flash up to its last byte, 0x3FFFF. In the
    // overwrite case the second record replaces only the first two bytes, so 00 00 72 00 becomes
    // kProgram. The bytes FF CF are an rjmp to itself, and 0D 94 is a jmp whose target has its top
    // bits in the first word.
    const Case cases[] = {
        {"Intel HEX", hex20k, ImageFormat::IntelHex, image20k},
        {"Intel HEX filling the flash to its last byte", hexFull, ImageFormat::IntelHex, {}},
        {"Intel HEX with CR LF", WithLineEnd(hex20k, "\r\n"), ImageFormat::IntelHex, image20k},
        {"Intel HEX with a DOS end-of-file mark", WithLineEnd(hex20k, "\r\n") + "\x1A", ImageFormat::IntelHex,
         image20k},
        {"Intel HEX in lower case", ":040000000c9400005c\n:00000001ff\n", ImageFormat::IntelHex, {0x0C, 0x94, 0, 0}},
        {"Intel HEX with blank lines at its start and end", "\r\n\n" + hex20k + "\n\r\n  \n", ImageFormat::IntelHex,
         image20k},
        {"Intel HEX without a line end at its end",
         ":040000000C9400005C\n:00000001FF",
         ImageFormat::IntelHex,
         {0x0C, 0x94, 0, 0}},
        {"Intel HEX behind a UTF-8 byte order mark", "\xEF\xBB\xBF" + hex20k, ImageFormat::IntelHex, image20k},
        {"Intel HEX in UTF-16, as PowerShell 5 writes it", Utf16(WithLineEnd(hex20k, "\r\n"), true),
         ImageFormat::IntelHex, image20k},
        {"Intel HEX in big-endian UTF-16", Utf16(hex20k, false), ImageFormat::IntelHex, image20k},
        {"Intel HEX in UTF-16 without a byte order mark", Utf16(hex20k, true, false), ImageFormat::IntelHex, image20k},
        {"Intel HEX with 32-byte records", testing::IntelHex(image20k, 32), ImageFormat::IntelHex, image20k},
        {"Intel HEX with 122-byte records", testing::IntelHex(image20k, 122), ImageFormat::IntelHex, image20k},
        {"Intel HEX with 123-byte records", testing::IntelHex(image20k, 123), ImageFormat::IntelHex, image20k},
        {"Intel HEX with 255-byte records", testing::IntelHex(image20k, 255), ImageFormat::IntelHex, image20k},
        {"Intel HEX with a segment address and a start address",
         HexRecord(0, 0, kProgram) + HexRecord(2, 0, {0x30, 0x00}) + HexRecord(0, 0xFFF0, {1, 2}) +
             HexRecord(3, 0, {0, 0, 0, 0}) + kEnd,
         ImageFormat::IntelHex,
         {}},
        {"Intel HEX where a later record overwrites an earlier one",
         HexRecord(0, 0, {0, 0, 0x72, 0}) + HexRecord(0, 0, {0x0C, 0x94}) + kEnd, ImageFormat::IntelHex, kProgram},
        {"S-record",
         SRecord(0, 0, {'h', 'i'}) + SRecord(1, 0, kProgram) + SRecord(2, 0x3FFFC, {1, 2, 3, 4}) + SRecord(5, 2, {}) +
             SRecord(9, 0, {}),
         ImageFormat::SRecord,
         {}},
        {"S-record with a 24-bit count and a 32-bit address, CR LF",
         WithLineEnd(SRecord(3, 0, kProgram) + SRecord(6, 1, {}) + SRecord(7, 0, {}), "\r\n"), ImageFormat::SRecord,
         kProgram},
        {"S-record of 250 data bytes",
         SRecord(1, 0, {image20k.begin(), image20k.begin() + 250}) + SRecord(9, 0, {}),
         ImageFormat::SRecord,
         {image20k.begin(), image20k.begin() + 250}},
        {"AVR ELF", Elf(0, 1024), ImageFormat::Elf, {}},
        {"raw binary", Binary(20480), ImageFormat::RawBinary, {}},
        {"raw binary filling the flash", Binary(kFlashBytes), ImageFormat::RawBinary, {}},
        {"raw binary starting with an rjmp", "\xFF\xCF" + Binary(100).substr(2), ImageFormat::RawBinary, {}},
        // 0x1A ends a DOS text, but in a program it is a byte like any other.
        {"raw binary ending in 0x1A", Binary(20480) + "\x1A", ImageFormat::RawBinary, Bytes(Binary(20480) + "\x1A")},
        {"raw binary ending in 0x1A, CR and LF", Binary(20480) + "\x1A\r\n", ImageFormat::RawBinary,
         Bytes(Binary(20480) + "\x1A\r\n")},
        {"the shortest program ending in 0x1A", "\x0D\x94\x1A", ImageFormat::RawBinary, {0x0D, 0x94, 0x1A}},
        {"S-record with a DOS end-of-file mark", SRecord(1, 0, kProgram) + SRecord(9, 0, {}) + "\x1A\r\n",
         ImageFormat::SRecord, kProgram},
    };
    for (const auto& c : cases) {
        const FirmwareFile read = ReadFirmwareFile(c.file);
        EXPECT_TRUE(read.Good()) << c.name << ": " << read.what;
        EXPECT_EQ(read.format, c.format) << c.name;
        if (!c.flash.empty()) {
            EXPECT_EQ(FlashOf(read, c.flash.size()), c.flash) << c.name;
            // Comparing only the expected bytes would miss extra ones behind them. The end must
            // match too: a raw binary of 20480 bytes plus 0x1A has to end at 20481.
            EXPECT_EQ(read.image.End(), c.flash.size()) << c.name;
        }
    }
    // Raw binary and ELF put their bytes as they stand in the file.
    const Text binary = Binary(300);
    EXPECT_EQ(FlashOf(ReadFirmwareFile(binary), 300), std::vector<uint8_t>(binary.begin(), binary.end()));
    // Built for another address than the file read below, but with the same segment bytes, since
    // the address changes only the headers. They start at 84, behind both headers.
    const Text elf = Elf(0x100, 64);
    const FirmwareFile readElf = ReadFirmwareFile(Elf(0, 64));
    EXPECT_EQ(FlashOf(readElf, 64), std::vector<uint8_t>(elf.begin() + 84, elf.begin() + 84 + 64));
    // A segment at 0x100 must stay there and leave address 0 without data, not be moved to the
    // start of the flash.
    EXPECT_FALSE(ReadFirmwareFile(Elf(0x100, 64)).image.Has(0));
}

TEST(ReadFirmwareFile, RefusesEveryDamagedFileAndSaysWhereItIsWrong) {
    const Text hex20k = testing::IntelHex(testing::FirmwareImage(20480, 1));
    const Text line11 = hex20k.substr(10 * 44, 44);  // ":10" + 40 digits + line end
    Text badChecksum = hex20k;
    // Within a line of 44 characters, the checksum digits are at 41 and 42. Swapping 0 and 1, or
    // putting 0 for any other digit, always changes the value and leaves a valid hex digit, so
    // that the checksum is the only thing wrong.
    badChecksum[10 * 44 + 41] = badChecksum[10 * 44 + 41] == '0' ? '1' : '0';
    const Text cutOff = "it has no end record: the file was cut off, as by a broken download";
    const Text noData = "it holds no data for the flash";
    const Text program = HexRecord(0, 0, kProgram);
    const std::vector<uint8_t> bytes{1, 2, 3, 4};
    struct Case {
        const char* name;
        Text file;
        Text fault;
    };
    const Case cases[] = {
        {"one wrong checksum", badChecksum, "line 11 has a wrong checksum"},
        {"a wrong checksum behind a blank first line", "\n" + badChecksum, "line 12 has a wrong checksum"},
        {"a wrong checksum in UTF-16", Utf16(badChecksum, true), "line 11 has a wrong checksum"},
        {"cut off halfway", hex20k.substr(0, hex20k.size() / 2 / 44 * 44), cutOff},
        {"cut off inside a record", hex20k.substr(0, 100), "line 3 has an odd number of hex digits"},
        {"a record beyond the flash", program + HexRecord(4, 0, {0x00, 0x04}) + HexRecord(0, 0x0000, bytes) + kEnd,
         "line 3 puts data at 0x40003, beyond the 256 KiB flash"},
        {"the last record one byte beyond the flash",
         program + HexRecord(4, 0, {0x00, 0x03}) + HexRecord(0, 0xFFFD, bytes) + kEnd,
         "line 3 puts data at 0x40000, beyond the 256 KiB flash"},
        {"beyond by segment address", program + HexRecord(2, 0, {0x40, 0x00}) + HexRecord(0, 0, bytes) + kEnd,
         "line 3 puts data at 0x40003, beyond the 256 KiB flash"},
        {"a saved web page", "<!DOCTYPE html>\n<html><body>404 Not Found</body></html>\n",
         "it is a text file, not firmware (a saved web page or a message from a download, perhaps)"},
        {"an empty file", "", "it is empty"},
        {"only an end record", kEnd, noData},
        {"an x86 program", Elf(0x400000, 64, {.machine = 62}),
         "it is a program for another kind of processor, not firmware for the ZEMT Riro"},
        {"an AVR ELF without flash data", Elf(0x810000, 64), noData},
        {"an AVR ELF beyond the flash", Elf(0x3FF00, 512), "it puts data at 0x400FF, beyond the 256 KiB flash"},
        {"an AVR ELF cut off", Elf(0, 1024, {}, 600), "it is an ELF file that was cut off"},
        {"an ELF header cut off", Elf(0, 1024, {}, 40), "it is an ELF file that was cut off"},
        {"an AVR ELF without a section table", Elf(0, 1024, {.sections = false}),
         "it is an ELF file without a section table, so its flash data cannot be found"},
        {"an AVR shared library", Elf(0, 1024, {.type = 3}),
         "it is an ELF file but not a finished program (an object file, a library or a core dump, perhaps)"},
        {"an AVR core dump", Elf(0, 1024, {.type = 4}),
         "it is an ELF file but not a finished program (an object file, a library or a core dump, perhaps)"},
        {"raw binary larger than the flash", Binary(kFlashBytes + 1), "it is larger than the 256 KiB flash"},
        {"larger than 16 MiB", Binary(kLargestImageFile + 1),
         "it is larger than 16 MiB, far larger than any firmware for the ZEMT Riro"},
        {"a character that is no hex digit", Replaced(hex20k, line11.substr(0, 12), line11.substr(0, 11) + "G"),
         "line 11 holds a character that is not a hex digit"},
        {"a length byte that does not match", ":0500000001020304F2\n" + kEnd,
         "line 1 is not as long as its length byte says"},
        {"an unknown record type", HexRecord(6, 0, bytes) + kEnd, "line 1 has the unknown record type 0x6"},
        {"a line that is no record", program + "hello\n" + kEnd, "line 2 is not an Intel HEX record"},
        {"an address record of the wrong length", HexRecord(4, 0, {0x00}) + kEnd,
         "line 1 is an address record of the wrong length"},
        {"S-record with a wrong checksum", Replaced(SRecord(1, 0, bytes), "EE\n", "EF\n") + SRecord(9, 0, {}),
         "line 1 has a wrong checksum"},
        {"S-record beyond the flash", SRecord(2, 0x40000, bytes) + SRecord(9, 0, {}),
         "line 1 puts data at 0x40003, beyond the 256 KiB flash"},
        {"S-record without its termination", SRecord(1, 0, kProgram), cutOff},
        {"S-record of type S4", SRecord(1, 0, kProgram) + "S4030000FC\n" + SRecord(9, 0, {}),
         "line 2 has the unknown record type S4"},
        {"S-record without data", SRecord(0, 0, {}) + SRecord(9, 0, {}), noData},
        {"S-record with a wrong S5 count", SRecord(1, 0, kProgram) + SRecord(5, 2, {}) + SRecord(9, 0, {}),
         "line 2 counts 2 data records, but 1 come before it"},
        {"S-record with a wrong S6 count", SRecord(1, 0, kProgram) + SRecord(6, 0, {}) + SRecord(9, 0, {}),
         "line 2 counts 0 data records, but 1 come before it"},
        {"S-record whose end is too short for its address", SRecord(1, 0, kProgram) + "S90200FD\n",
         "line 2 is too short for its address"},
        {"S7 too short for its 32-bit address", SRecord(3, 0, kProgram) + "S704000000FB\n",
         "line 2 is too short for its address"},
    };
    for (const auto& c : cases) {
        const FirmwareFile read = ReadFirmwareFile(c.file);
        // Text, foreign programs and oversized files share this fault with truly damaged ones;
        // only the wording tells them apart.
        EXPECT_EQ(read.fault, FirmwareFile::Fault::Damaged) << c.name;
        EXPECT_EQ(read.what, c.fault) << c.name;
    }
}

// Whole files that hold no program for the ZEMT Riro: text in any encoding,
// an erased flash read back, a broken download, data that does not start
// with the reset vector.
TEST(ReadFirmwareFile, RefusesWhatIsNoProgramAndNamesWhatItIs) {
    const Text page = "<!DOCTYPE html>\n<p>\xC2\xA9 2026 ZEMT \xE2\x80\x93 download</p>\n";
    struct Case {
        const char* name;
        Text file;
        Text reason;
    };
    // A file of one repeated byte also lacks a jump at address 0, so these cases fix which reason
    // wins: the repeated byte. The Intel HEX of 0xFF consists of varied characters, so its verdict
    // has to come from the decoded data. 0x01 checks that the value is shown with two digits. The
    // record at 0x100 does hold a jmp, but nothing at address 0, which is a different reason from
    // data at 0 that is no jump.
    const Case cases[] = {
        {"UTF-16 text", Utf16("Hello, this is no firmware\r\n", true),
         "The firmware file fw.zemt is text saved as UTF-16, not a firmware image."},
        {"UTF-16 text with letters beyond ASCII", Utf16("caf\xE9", false),
         "The firmware file fw.zemt is text saved as UTF-16, not a firmware image."},
        {"UTF-16 text without a byte order mark", Utf16("<html><body>Not found</body></html>", true, false),
         "The firmware file fw.zemt is text saved as UTF-16, not a firmware image."},
        {"UTF-16 text without a byte order mark, beyond ASCII", Utf16("caf\xE9 au lait", true, false),
         "The firmware file fw.zemt is text saved as UTF-16, not a firmware image."},
        {"a saved web page with a copyright sign and a dash", page,
         "The firmware file fw.zemt is text saved as UTF-8, not a firmware image."},
        {"text behind a UTF-8 byte order mark", "\xEF\xBB\xBFhello\n",
         "The firmware file fw.zemt is text saved as UTF-8, not a firmware image."},
        {"an erased flash read back", Text(20480, '\xFF'),
         "The firmware file fw.zemt is damaged: every byte of it is 0xFF, as an erased flash reads back: it holds no "
         "program."},
        {"a broken download", Text(20480, '\0'),
         "The firmware file fw.zemt is damaged: every byte of it is 0x00, as a broken download leaves a file: it "
         "holds no program."},
        {"Intel HEX of 0xFF alone", testing::IntelHex(std::vector<uint8_t>(1024, 0xFF)),
         "The firmware file fw.zemt is damaged: every byte of it is 0xFF, as an erased flash reads back: it holds no "
         "program."},
        {"one other byte repeated", Text(64, '\x90'),
         "The firmware file fw.zemt is damaged: every byte of it is 0x90: it holds no program."},
        {"a byte below 0x10 repeated", Text(64, '\x01'),
         "The firmware file fw.zemt is damaged: every byte of it is 0x01: it holds no program."},
        {"a DOS end-of-file mark alone", "\x1A",
         "The firmware file fw.zemt is damaged: every byte of it is 0x1A: it holds no program."},
        {"Intel HEX without data at address 0", HexRecord(0, 0x100, kProgram) + kEnd,
         "The firmware file fw.zemt is damaged: it holds no data at address 0, where every ATmega2560 program "
         "starts."},
        {"raw binary without a reset vector", "\x01\x02" + Binary(100).substr(2),
         "The firmware file fw.zemt is damaged: it does not start with a jump (jmp or rjmp) at address 0, as every "
         "ATmega2560 program does."},
    };
    for (const auto& c : cases) {
        const FirmwareFile read = ReadFirmwareFile(c.file);
        EXPECT_FALSE(read.Good()) << c.name;
        // Compares the whole sentence shown for a file name, because its beginning varies as well:
        // "is damaged:" for some faults, "is text saved as" for others.
        EXPECT_EQ(RefusalReason("fw.zemt", read), c.reason) << c.name;
    }
}

}  // namespace
}  // namespace zemt
