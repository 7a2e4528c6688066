/*
 * Judges a firmware file before it is used, and says in words the first thing found wrong with it.
 * DetectFormat picks the format from the first bytes, and the checker for that format reads the
 * image and returns an empty text when it finds no fault. The two text formats share their path:
 * Lines cuts the text, Decode turns a line's digits into RecordBytes, and the checker then tests
 * length, checksum and address in that order. The record and ELF checkers also want at least one
 * byte for the flash.
 */
#include "run/image_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zemt {

namespace {

constexpr std::string_view kCutOff = "it has no end record: the file was cut off, as by a broken download";
constexpr std::string_view kNoData = "it holds no data for the flash";

// The value of each hex digit, -1 for any other byte: one look-up a digit.
struct HexDigits {
    int8_t value[256];
    // value() is needed before C++20, where a constexpr constructor must initialise every member.
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<int8_t>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<int8_t>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<int8_t>(c - 'a' + 10);
    }
};
constexpr HexDigits kHexDigits;

Text Hex(uint64_t value) {
    // Room for the longest case: "0x", 16 digits and the closing zero make 19.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

Text AtLine(long number, std::string_view what) { return "line " + std::to_string(number) + " " + Text(what); }

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The lines of a text, numbered from 1, each without its line end (LF or
// CR LF) and without blanks at its end.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        // at_ ends one past the size when the last line has no line break, hence ">=". A text that
        // ends in a break yields no extra empty line.
        if (at_ >= text_.size()) return false;
        const void* found = std::memchr(text_.data() + at_, '\n', text_.size() - at_);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
        line = text_.substr(at_, end - at_);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        at_ = end + 1;
        // Blank lines count too, so a fault names the line that an editor shows.
        ++number_;
        return true;
    }
    long Number() const { return number_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    long number_ = 0;
};

// A record's hex digits after its one-letter start, as bytes. The longest
// record holds 255 data bytes and at most 5 more.
struct RecordBytes {
    uint8_t bytes[262];
    size_t count = 0;
    // The low eight bits of the sum, the checksum byte included. Intel HEX wants 0: the end record
    // 00 00 00 01 FF adds up to 0x100. S-records want 0xFF: 03 00 00 FC adds up to just that.
    unsigned Sum() const {
        unsigned sum = 0;
        for (size_t k = 0; k < count; ++k) sum += bytes[k];
        return sum & 0xFF;
    }
    // The caller must have checked that the range lies within count; a length above 4 would push
    // the first bytes out of the value.
    uint32_t BigEndian(size_t from, size_t length) const {
        uint32_t value = 0;
        for (size_t k = from; k < from + length; ++k) value = value << 8 | bytes[k];
        return value;
    }
};

// Null when the digits decode; otherwise what is wrong with them.
const char* Decode(std::string_view digits, RecordBytes& record) {
    if (digits.size() % 2 != 0) return "has an odd number of hex digits";
    // Must come before the loop, which writes into the fixed array without a test of its own.
    if (digits.size() / 2 > sizeof record.bytes) return "is longer than any record can be";
    record.count = digits.size() / 2;
    // Unsigned, because a byte above 0x7F would otherwise be a negative index into the table.
    const auto* text = reinterpret_cast<const unsigned char*>(digits.data());
    int invalid = 0;
    for (size_t k = 0; k < record.count; ++k) {
        const int high = kHexDigits.value[text[2 * k]], low = kHexDigits.value[text[2 * k + 1]];
        // For "1G" the values are 1 and -1, and their OR is -1. The sign bit then stays set
        // through the remaining digits, so one test after the loop is enough.
        invalid |= high | low;  // negative once any byte is no digit
        record.bytes[k] = static_cast<uint8_t>((high & 0xF) << 4 | (low & 0xF));
    }
    return invalid < 0 ? "holds a character that is not a hex digit" : nullptr;
}

Text OutsideFlash(long line, uint64_t address) {
    return AtLine(line, "puts data at " + Hex(address) + ", beyond the 256 KiB flash");
}

Text CheckIntelHex(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    RecordBytes record;
    // Kept in 64 bits, so that the highest base plus offset and length cannot wrap round to a
    // small address. It holds until the next address record.
    uint64_t base = 0;  // from an extended segment or linear address record
    size_t dataBytes = 0;
    while (lines.Next(line)) {
        const long number = lines.Number();
        if (IsBlank(line)) continue;
        if (line[0] != ':') return AtLine(number, "is not an Intel HEX record");
        if (const char* fault = Decode(line.substr(1), record)) return AtLine(number, fault);
        // The five are the length byte, two address bytes, the type and the checksum: 3 data bytes
        // make a record of 8. The first test also keeps bytes[0] from being read when nothing was
        // decoded.
        if (record.count < 5 || record.count != 5u + record.bytes[0])
            return AtLine(number, "is not as long as its length byte says");
        if (record.Sum() != 0) return AtLine(number, "has a wrong checksum");
        const size_t length = record.bytes[0];
        const uint32_t offset = record.BigEndian(1, 2);
        switch (record.bytes[3]) {
            case 0x00:
                // Compares the end, one past the last byte: 16 bytes at 0x3FFF0 end at 0x40000 and
                // just fit into 256 KiB, while a 17th would be reported at 0x40000.
                if (base + offset + length > kFlashBytes)
                    return OutsideFlash(number, base + offset + length - 1);
                dataBytes += length;
                break;
            case 0x01:  // avrdude reads no further
                return dataBytes > 0 ? Text() : Text(kNoData);
            case 0x02:
            case 0x04:
                if (length != 2) return AtLine(number, "is an address record of the wrong length");
                // A segment counts in units of 16 bytes and a linear address gives the upper 16
                // bits: 0x1000 in type 2 and 0x0001 in type 4 both mean 0x10000.
                base = static_cast<uint64_t>(record.BigEndian(4, 2)) << (record.bytes[3] == 0x02 ? 4 : 16);
                break;
            case 0x03:
            case 0x05:  // start addresses: nothing for the flash
                break;
            default:
                return AtLine(number, "has the unknown record type " + Hex(record.bytes[3]));
        }
    }
    return Text(kCutOff);
}

Text CheckSRecord(std::string_view text) {
    Lines lines(text);
    std::string_view line;
    RecordBytes record;
    size_t dataBytes = 0;
    while (lines.Next(line)) {
        const long number = lines.Number();
        if (IsBlank(line)) continue;
        if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
            return AtLine(number, "is not an S-record");
        if (const char* fault = Decode(line.substr(2), record)) return AtLine(number, fault);
        // The count byte covers what follows it, address, data and checksum, but not itself, hence
        // the 1.
        if (record.count < 2 || record.count != 1u + record.bytes[0])
            return AtLine(number, "is not as long as its count byte says");
        if (record.Sum() != 0xFF) return AtLine(number, "has a wrong checksum");
        const int type = line[1] - '0';
        if (type == 4) return AtLine(number, "has the unknown record type S4");
        if (type >= 7) return dataBytes > 0 ? Text() : Text(kNoData);  // S7, S8, S9 end the records
        // S0, S5 and S6 are passed over here, though their digits, length and checksum have been
        // tested by now.
        if (type < 1 || type > 3) continue;                            // header and record counts
        // S1, S2 and S3 carry addresses of 2, 3 and 4 bytes.
        const size_t addressLength = static_cast<size_t>(type) + 1;
        // Keeps the subtraction below from wrapping under zero. An S1 record with count byte 0x13
        // has 20 bytes, which leaves 20 - 2 - 2 = 16 of data.
        if (record.count < 2 + addressLength) return AtLine(number, "is too short for its address");
        const uint64_t address = record.BigEndian(1, addressLength);
        const size_t length = record.count - 2 - addressLength;
        if (address + length > kFlashBytes) return OutsideFlash(number, address + length - 1);
        dataBytes += length;
    }
    return Text(kCutOff);
}

// The caller makes sure that the bytes are there: the view's [] does not check. The last byte is
// taken first, so 53 00 reads as 0x0053, which is 83.
uint32_t LittleEndian(std::string_view bytes, size_t at, size_t length) {
    uint32_t value = 0;
    for (size_t k = length; k-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
    return value;
}

// An AVR program: 32-bit, little-endian, machine 83, with loadable data
// below the AVR's data space (0x800000), where its flash lies.
Text CheckElf(std::string_view file) {
    constexpr uint32_t kAvrMachine = 83, kLoadable = 1, kDataSpace = 0x800000;
    // The size of a 32-bit ELF header, so the fixed positions read below lie inside the file.
    if (file.size() < 52) return "it is an ELF file that was cut off";
    const uint32_t machine = LittleEndian(file, 18, 2);
    // Byte 4 tells the word size (1 for 32-bit) and byte 5 the byte order (1 for little-endian).
    if (file[4] != 1 || file[5] != 1 || machine != kAvrMachine)
        return "it is a program for another kind of processor, not firmware for the ZEMT Riro";
    const uint32_t tableAt = LittleEndian(file, 28, 4), entrySize = LittleEndian(file, 42, 2),
                   entries = LittleEndian(file, 44, 2);
    // Checks the whole program header table once, so the loop can read its entries freely. The
    // 64-bit product keeps a huge offset from wrapping past the test. A file with no entries goes
    // on and ends as one without data.
    if (entries > 0 && (entrySize < 32 || tableAt + uint64_t{entries} * entrySize > file.size()))
        return "it is an ELF file that was cut off";
    size_t flashBytes = 0;
    for (uint32_t k = 0; k < entries; ++k) {
        const size_t entry = tableAt + size_t{k} * entrySize;
        // Position 12 holds the physical address, where the bytes are loaded, not the virtual one
        // at 8. Initial values of variables run in data space but are stored in flash, so they
        // count here. Position 16 is the size in the file: a segment that only reserves memory has
        // 0 and is skipped.
        const uint32_t type = LittleEndian(file, entry, 4), offset = LittleEndian(file, entry + 4, 4),
                       address = LittleEndian(file, entry + 12, 4), size = LittleEndian(file, entry + 16, 4);
        if (type != kLoadable || size == 0 || address >= kDataSpace) continue;
        if (uint64_t{offset} + size > file.size()) return "it is an ELF file that was cut off";
        if (uint64_t{address} + size > kFlashBytes)
            return "it puts data at " + Hex(uint64_t{address} + size - 1) + ", beyond the 256 KiB flash";
        flashBytes += size;
    }
    return flashBytes > 0 ? Text() : Text(kNoData);
}

// A single byte outside printable ASCII, tab and line ends is enough to make it false. An empty
// input gives true, so CheckRawBinary deals with that case first.
bool IsPlainText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte > 0x7E) && byte != '\t' && byte != '\r' && byte != '\n') return false;
    }
    return true;
}

Text CheckRawBinary(std::string_view bytes) {
    if (bytes.empty()) return "it is empty";
    if (bytes.size() > kFlashBytes) return "it is larger than the 256 KiB flash";
    if (IsPlainText(bytes))
        return "it is a text file, not firmware (a saved web page or a message from a download, perhaps)";
    return {};
}

ImageFormat DetectFormat(std::string_view image) {
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the E would become part of the number.
    if (image.substr(0, 4) == std::string_view("\x7F" "ELF", 4)) return ImageFormat::Elf;
    // Only the very first byte counts. A HEX file of plain ASCII with a blank line in front is
    // taken for raw binary, and is then refused there as text.
    if (!image.empty() && image[0] == ':') return ImageFormat::IntelHex;
    if (image.size() >= 2 && image[0] == 'S' && image[1] >= '0' && image[1] <= '9') return ImageFormat::SRecord;
    return ImageFormat::RawBinary;
}

}  // namespace

ImageCheck CheckFirmwareImage(std::string_view image) {
    ImageCheck check;
    // Comes before any look at the contents, which bounds the work of the checkers; the format
    // then keeps its initial value.
    if (image.size() > kLargestImageFile) {
        check.fault = "it is larger than 16 MiB, far larger than any firmware for the ZEMT Riro";
        return check;
    }
    check.format = DetectFormat(image);
    switch (check.format) {
        case ImageFormat::Elf: check.fault = CheckElf(image); break;
        case ImageFormat::IntelHex: check.fault = CheckIntelHex(image); break;
        case ImageFormat::SRecord: check.fault = CheckSRecord(image); break;
        case ImageFormat::RawBinary: check.fault = CheckRawBinary(image); break;
    }
    return check;
}

}  // namespace zemt
