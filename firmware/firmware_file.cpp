#include "firmware/firmware_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "words/catalogue.h"

namespace zemt {

namespace {

// 256, as the messages name the flash in KiB.
Text FlashKib() { return std::to_string(kFlashBytes >> 10); }

using Fault = FirmwareFile::Fault;

// The value of each hex digit, -1 for any other byte: one look-up a digit.
struct HexDigits {
    int8_t value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<int8_t>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<int8_t>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<int8_t>(c - 'a' + 10);
    }
};
constexpr HexDigits kHexDigits;

Text Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A byte as the messages spell one: two digits, as in 0xFF and 0x00.
Text ByteHex(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

Text AtLine(long number, Message what) { return Say(what, {{"line", std::to_string(number)}}); }

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The lines of a text, numbered from 1, each without its line end (LF or
// CR LF) and without blanks at its end.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        const void* found = std::memchr(text_.data() + at_, '\n', text_.size() - at_);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
        line = text_.substr(at_, end - at_);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        at_ = end + 1;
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
    unsigned Sum() const {
        unsigned sum = 0;
        for (size_t k = 0; k < count; ++k) sum += bytes[k];
        return sum & 0xFF;
    }
    uint32_t BigEndian(size_t from, size_t length) const {
        uint32_t value = 0;
        for (size_t k = from; k < from + length; ++k) value = value << 8 | bytes[k];
        return value;
    }
};

// Nothing when the digits decode; otherwise what is wrong with them.
std::optional<Message> Decode(std::string_view digits, RecordBytes& record) {
    if (digits.size() % 2 != 0) return Message::LineOddDigits;
    if (digits.size() / 2 > sizeof record.bytes) return Message::LineTooLong;
    record.count = digits.size() / 2;
    const auto* text = reinterpret_cast<const unsigned char*>(digits.data());
    int invalid = 0;
    for (size_t k = 0; k < record.count; ++k) {
        const int high = kHexDigits.value[text[2 * k]], low = kHexDigits.value[text[2 * k + 1]];
        invalid |= high | low;  // negative once any byte is no digit
        record.bytes[k] = static_cast<uint8_t>((high & 0xF) << 4 | (low & 0xF));
    }
    if (invalid < 0) return Message::LineNotHex;
    return std::nullopt;
}

Text OutsideFlash(long line, uint64_t address) {
    return Say(Message::LineOutsideFlash,
               {{"line", std::to_string(line)}, {"address", Hex(address)}, {"kib", FlashKib()}});
}

Text ReadIntelHex(std::string_view text, FlashImage& image) {
    Lines lines(text);
    std::string_view line;
    RecordBytes record;
    uint64_t base = 0;  // from an extended segment or linear address record
    while (lines.Next(line)) {
        const long number = lines.Number();
        if (IsBlank(line)) continue;
        if (line[0] != ':') return AtLine(number, Message::LineNotIntelHex);
        if (const auto fault = Decode(line.substr(1), record)) return AtLine(number, *fault);
        if (record.count < 5 || record.count != 5u + record.bytes[0]) return AtLine(number, Message::LineLengthByte);
        if (record.Sum() != 0) return AtLine(number, Message::LineChecksum);
        const size_t length = record.bytes[0];
        const uint32_t offset = record.BigEndian(1, 2);
        switch (record.bytes[3]) {
            case 0x00:
                if (base + offset + length > kFlashBytes) return OutsideFlash(number, base + offset + length - 1);
                image.Put(static_cast<size_t>(base + offset), record.bytes + 4, length);
                break;
            case 0x01:  // the end: what follows is not read
                return image.End() > 0 ? Text() : Say(Message::FileNoData);
            case 0x02:
            case 0x04:
                if (length != 2) return AtLine(number, Message::LineAddressRecordLength);
                base = static_cast<uint64_t>(record.BigEndian(4, 2)) << (record.bytes[3] == 0x02 ? 4 : 16);
                break;
            case 0x03:
            case 0x05:  // start addresses: nothing for the flash
                break;
            default:
                return Say(Message::LineUnknownType,
                           {{"line", std::to_string(number)}, {"type", Hex(record.bytes[3])}});
        }
    }
    return Say(Message::FileCutOff);
}

Text ReadSRecord(std::string_view text, FlashImage& image) {
    Lines lines(text);
    std::string_view line;
    RecordBytes record;
    uint32_t dataRecords = 0;  // S1, S2 and S3 so far, which an S5 or S6 counts
    while (lines.Next(line)) {
        const long number = lines.Number();
        if (IsBlank(line)) continue;
        if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
            return AtLine(number, Message::LineNotSRecord);
        if (const auto fault = Decode(line.substr(2), record)) return AtLine(number, *fault);
        if (record.count < 2 || record.count != 1u + record.bytes[0]) return AtLine(number, Message::LineCountByte);
        if (record.Sum() != 0xFF) return AtLine(number, Message::LineChecksum);
        const int type = line[1] - '0';
        if (type == 4) return Say(Message::LineUnknownType, {{"line", std::to_string(number)}, {"type", "S4"}});
        // The address field: 2 bytes for S0, S1, S5 and S9, 3 for S2, S6 and S8, 4 for S3 and S7.
        const size_t addressLength = type == 2 || type == 6 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
        if (record.count < 2 + addressLength) return AtLine(number, Message::LineTooShortForAddress);
        const uint32_t address = record.BigEndian(1, addressLength);
        const size_t length = record.count - 2 - addressLength;
        if (type >= 7) return image.End() > 0 ? Text() : Say(Message::FileNoData);  // S7, S8, S9 end the records
        if (type == 5 || type == 6) {
            if (length != 0) return AtLine(number, Message::LineRecordCountLength);
            if (address != dataRecords)
                return Say(Message::LineRecordCountWrong, {{"line", std::to_string(number)},
                                                           {"counted", std::to_string(address)},
                                                           {"before", std::to_string(dataRecords)}});
            continue;
        }
        if (type == 0) continue;  // the header
        if (uint64_t{address} + length > kFlashBytes) return OutsideFlash(number, uint64_t{address} + length - 1);
        image.Put(address, record.bytes + 1 + addressLength, length);
        ++dataRecords;
    }
    return Say(Message::FileCutOff);
}

uint32_t LittleEndian(std::string_view bytes, size_t at, size_t length) {
    uint32_t value = 0;
    for (size_t k = length; k-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
    return value;
}

// An AVR program as avrdude reads it: a 32-bit little-endian executable for
// machine 83, whose flash data are the sections of program bits that lie
// inside a loadable segment below the AVR's data space (0x800000), at the
// segment's physical address.
Text ReadElf(std::string_view file, FlashImage& image) {
    constexpr uint32_t kAvrMachine = 83, kExecutable = 2, kLoadable = 1, kProgramBits = 1, kDataSpace = 0x800000;
    if (file.size() < 52) return Say(Message::ElfCutOff);
    if (file[4] != 1 || file[5] != 1 || LittleEndian(file, 18, 2) != kAvrMachine)
        return Say(Message::ElfOtherProcessor);
    if (LittleEndian(file, 16, 2) != kExecutable) return Say(Message::ElfNotFinished);
    const uint64_t segmentsAt = LittleEndian(file, 28, 4), segmentSize = LittleEndian(file, 42, 2),
                   segments = LittleEndian(file, 44, 2);
    const uint64_t sectionsAt = LittleEndian(file, 32, 4), sectionSize = LittleEndian(file, 46, 2),
                   sections = LittleEndian(file, 48, 2);
    if (segments > 0 && (segmentSize < 32 || segmentsAt + segments * segmentSize > file.size()))
        return Say(Message::ElfCutOff);
    if (sections == 0) return Say(Message::ElfNoSections);
    if (sectionSize < 40 || sectionsAt + sections * sectionSize > file.size()) return Say(Message::ElfCutOff);
    for (uint64_t k = 0; k < segments; ++k) {
        const size_t entry = static_cast<size_t>(segmentsAt + k * segmentSize);
        const uint64_t type = LittleEndian(file, entry, 4), offset = LittleEndian(file, entry + 4, 4),
                       address = LittleEndian(file, entry + 12, 4), size = LittleEndian(file, entry + 16, 4);
        if (type != kLoadable || size == 0 || address >= kDataSpace) continue;
        if (offset + size > file.size()) return Say(Message::ElfCutOff);
        if (address + size > kFlashBytes)
            return Say(Message::OutsideFlash, {{"address", Hex(address + size - 1)}, {"kib", FlashKib()}});
        for (uint64_t s = 0; s < sections; ++s) {
            const size_t header = static_cast<size_t>(sectionsAt + s * sectionSize);
            const uint64_t sectionType = LittleEndian(file, header + 4, 4),
                           sectionOffset = LittleEndian(file, header + 16, 4),
                           sectionBytes = LittleEndian(file, header + 20, 4);
            if (sectionType != kProgramBits || sectionBytes == 0) continue;
            if (sectionOffset < offset || sectionOffset + sectionBytes > offset + size) continue;
            image.Put(static_cast<size_t>(address + sectionOffset - offset),
                      reinterpret_cast<const uint8_t*>(file.data() + sectionOffset), static_cast<size_t>(sectionBytes));
        }
    }
    return image.End() > 0 ? Text() : Say(Message::FileNoData);
}

bool IsPlainText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte > 0x7E) && byte != '\t' && byte != '\r' && byte != '\n') return false;
    }
    return true;
}

// Valid UTF-8 with at least one character beyond ASCII, and no control
// characters but line ends and tabs: a text, as a saved web page with "©".
bool IsUtf8Text(std::string_view bytes) {
    bool beyondAscii = false;
    for (size_t k = 0; k < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F) return false;
            ++k;
            continue;
        }
        const size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                              : byte >= 0xE0 && byte <= 0xEF ? 3
                              : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                             : 0;
        if (length == 0 || k + length > bytes.size()) return false;
        for (size_t c = 1; c < length; ++c)
            if ((static_cast<unsigned char>(bytes[k + c]) & 0xC0) != 0x80) return false;
        beyondAscii = true;
        k += length;
    }
    return beyondAscii;
}

Text ReadRawBinary(std::string_view bytes, FlashImage& image) {
    if (bytes.empty()) return Say(Message::FileEmpty);
    if (bytes.size() > kFlashBytes) return Say(Message::LargerThanFlash, {{"kib", FlashKib()}});
    if (IsPlainText(bytes)) return Say(Message::PlainTextFile);
    image.Put(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return {};
}

// An ATmega2560 program starts with its vector table: a jmp or an rjmp at
// address 0, its reset vector. A file of one byte repeated is an erased
// flash read back (0xFF) or a broken download (0x00), whatever its format.
Text ProgramFault(const FlashImage& image) {
    const auto& bytes = image.ErasedFlashWithImage();
    bool oneByte = image.Has(0);
    for (size_t k = 1; k < image.End() && oneByte; ++k) oneByte = !image.Has(k) || bytes[k] == bytes[0];
    if (oneByte) {
        if (bytes[0] == 0xFF) return Say(Message::AllErased);
        if (bytes[0] == 0x00) return Say(Message::AllZero);
        return Say(Message::AllOneByte, {{"byte", ByteHex(bytes[0])}});
    }
    if (!image.Has(0) || !image.Has(1)) return Say(Message::NoDataAtZero);
    const unsigned word = bytes[0] | bytes[1] << 8;
    const bool rjmp = (word & 0xF000) == 0xC000, jmp = (word & 0xFE0E) == 0x940C;
    if (!rjmp && !jmp) return Say(Message::NoJumpAtZero);
    return {};
}

enum class Encoding { Bytes, Utf8Bom, Utf16 };

// UTF-16 as Windows tools save it: a byte order mark, or a zero byte beside
// each of the first characters. Where its text begins, and which byte of
// each pair is the low one.
struct Utf16Layout {
    bool found = false;
    bool littleEndian = true;
    size_t from = 0;
};

Utf16Layout Utf16LayoutOf(std::string_view file) {
    if (file.starts_with("\xFF\xFE")) return {true, true, 2};
    if (file.starts_with("\xFE\xFF")) return {true, false, 2};
    const size_t sample = std::min<size_t>(file.size(), 512) & ~size_t{1};
    if (sample < 4) return {};
    bool zeroHigh = true, zeroLow = true;
    for (size_t k = 0; k < sample; k += 2) {
        zeroHigh = zeroHigh && file[k + 1] == 0 && file[k] != 0;
        zeroLow = zeroLow && file[k] == 0 && file[k + 1] != 0;
    }
    if (!zeroHigh && !zeroLow) return {};
    return {true, zeroHigh, 0};
}

// The ASCII that UTF-16 text spells; false when it spells more than ASCII.
bool AsciiOf(std::string_view file, const Utf16Layout& layout, Text& ascii) {
    ascii.clear();
    ascii.reserve(file.size() / 2);
    bool allAscii = true;
    for (size_t k = layout.from; k + 1 < file.size(); k += 2) {
        const auto low = static_cast<unsigned char>(file[layout.littleEndian ? k : k + 1]);
        const auto high = static_cast<unsigned char>(file[layout.littleEndian ? k + 1 : k]);
        allAscii = allAscii && high == 0 && low < 0x80;
        ascii += static_cast<char>(low);
    }
    return allAscii;
}

// The format of a text by its first character that is not blank.
ImageFormat TextFormat(std::string_view text) {
    const size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos) return ImageFormat::RawBinary;
    if (text[at] == ':') return ImageFormat::IntelHex;
    if (text[at] == 'S' && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9')
        return ImageFormat::SRecord;
    return ImageFormat::RawBinary;
}

// A DOS end-of-file mark (0x1A) after the last line of a text belongs to no
// record. Only text has one: in raw binary, 0x1A is a byte of the program.
std::string_view WithoutEndOfFileMark(std::string_view text) {
    std::string_view records = text;
    while (!records.empty() && (records.back() == '\n' || records.back() == '\r')) records.remove_suffix(1);
    if (!records.empty() && records.back() == '\x1A') return records.substr(0, records.size() - 1);
    return text;
}

FirmwareFile Failed(FirmwareFile read, Fault fault, Text what) {
    read.fault = fault;
    read.what = std::move(what);
    return read;
}

}  // namespace

FirmwareFile ReadFirmwareFile(std::string_view file) {
    FirmwareFile read;
    if (file.size() > kLargestImageFile)
        return Failed(std::move(read), Fault::Damaged,
                      Say(Message::FileTooLarge, {{"mib", std::to_string(kLargestImageFile >> 20)}}));
    // Text in another encoding is read as the records it spells, or refused as text.
    Encoding encoding = Encoding::Bytes;
    Text decoded;
    std::string_view content = file;
    if (file.starts_with("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8Bom;
        content = file.substr(3);
    } else if (const Utf16Layout layout = Utf16LayoutOf(file); layout.found) {
        encoding = Encoding::Utf16;
        if (!AsciiOf(file, layout, decoded))
            return Failed(std::move(read), Fault::NotFirmware, Say(Message::Utf16Text));
        content = decoded;
    }
    Text fault;
    if (content.starts_with(std::string_view("\x7F"
                                             "ELF",
                                             4)) &&
        encoding == Encoding::Bytes) {
        read.format = ImageFormat::Elf;
        fault = ReadElf(content, read.image);
    } else {
        read.format = TextFormat(content);
        if (read.format == ImageFormat::IntelHex) fault = ReadIntelHex(WithoutEndOfFileMark(content), read.image);
        if (read.format == ImageFormat::SRecord) fault = ReadSRecord(WithoutEndOfFileMark(content), read.image);
        if (read.format == ImageFormat::RawBinary) {
            if (encoding == Encoding::Utf16)
                return Failed(std::move(read), Fault::NotFirmware, Say(Message::Utf16Text));
            if (encoding == Encoding::Utf8Bom || IsUtf8Text(content))
                return Failed(std::move(read), Fault::NotFirmware, Say(Message::Utf8Text));
            fault = ReadRawBinary(content, read.image);
        }
    }
    if (fault.empty()) fault = ProgramFault(read.image);
    if (!fault.empty()) return Failed(std::move(read), Fault::Damaged, std::move(fault));
    return read;
}

Text RefusalReason(const Text& fileName, const FirmwareFile& read) {
    return Say(read.fault == Fault::NotFirmware ? Message::FileNotFirmware : Message::FileDamaged,
               {{"file", fileName}, {"what", read.what}});
}

}  // namespace zemt
