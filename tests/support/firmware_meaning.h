#pragma once
// What a firmware file means, decoded a second time from each format's own
// definition: plainly, slowly and apart from the reader, so that the reader's
// fuzz target can check the image it gives against it. Where the reader is
// strict (counts, blanks, lengths), this is lenient: it only has to say what
// an accepted file means, not which files to refuse.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemt::reference {

constexpr size_t kFlash = 256 * 1024;

// The flash a file means from address 0: -1 where it puts no byte, and no
// byte at all past the last it puts.
using Meaning = std::vector<int>;

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hex digits as bytes; nullopt on anything else.
inline std::optional<std::vector<unsigned>> HexBytes(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned> bytes;
    for (size_t k = 0; k < digits.size(); k += 2) {
        const int high = HexValue(digits[k]), low = HexValue(digits[k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned>(high * 16 + low));
    }
    return bytes;
}

// The lines of a text, without line ends and trailing blanks. A DOS
// end-of-file mark (0x1A) ends the text: what follows it is no part of it.
inline std::vector<std::string> TextLines(std::string text) {
    if (const size_t mark = text.find('\x1A'); mark != std::string::npos) text.resize(mark);
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

inline bool Put(Meaning& flash, uint64_t address, unsigned byte) {
    if (address >= kFlash) return false;
    if (address >= flash.size()) flash.resize(address + 1, -1);
    flash[address] = static_cast<int>(byte);
    return true;
}

// Intel HEX: ":" LL AAAA TT data CC, the bytes summing to 0. Type 00 is
// data at the base plus AAAA, 01 the end, 02 a segment base (times 16),
// 04 a linear base (times 65536), 03 and 05 start addresses. Addresses run
// on across a segment's end, as avrdude reads them.
inline std::optional<Meaning> IntelHex(const std::string& text) {
    Meaning flash;
    uint64_t base = 0;
    for (const std::string& line : TextLines(text)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line[0] != ':') return std::nullopt;
        const auto bytes = HexBytes(std::string_view(line).substr(1));
        if (!bytes || bytes->size() < 5 || bytes->size() != (*bytes)[0] + 5u) return std::nullopt;
        unsigned sum = 0;
        for (const unsigned byte : *bytes) sum += byte;
        if (sum % 256 != 0) return std::nullopt;
        const unsigned length = (*bytes)[0], offset = (*bytes)[1] * 256 + (*bytes)[2], type = (*bytes)[3];
        if (type == 0x00) {
            for (unsigned k = 0; k < length; ++k)
                if (!Put(flash, base + offset + k, (*bytes)[4 + k])) return std::nullopt;
        } else if (type == 0x01) {
            return flash;
        } else if (type == 0x02 || type == 0x04) {
            if (length != 2) return std::nullopt;
            const uint64_t value = (*bytes)[4] * 256 + (*bytes)[5];
            base = type == 0x02 ? value * 16 : value * 65536;
        } else if (type != 0x03 && type != 0x05) {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no end record
}

// Motorola S-records: "S" T CC address data SS, where CC counts the bytes
// after it and all bytes sum to 0xFF. S1, S2 and S3 are data at a 2, 3 or
// 4 byte address; S0 a header, S5 and S6 counts; S7, S8 and S9 the end.
inline std::optional<Meaning> SRecord(const std::string& text) {
    Meaning flash;
    for (const std::string& line : TextLines(text)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line.size() < 2 || line[0] != 'S') return std::nullopt;
        const int type = line[1] - '0';
        if (type < 0 || type > 9 || type == 4) return std::nullopt;
        const auto bytes = HexBytes(std::string_view(line).substr(2));
        if (!bytes || bytes->empty() || bytes->size() != (*bytes)[0] + 1u) return std::nullopt;
        unsigned sum = 0;
        for (const unsigned byte : *bytes) sum += byte;
        if (sum % 256 != 0xFF) return std::nullopt;
        const size_t addressBytes = type == 2 || type == 8 || type == 6 ? 3 : type == 3 || type == 7 ? 4 : 2;
        if (bytes->size() < 2 + addressBytes) return std::nullopt;
        if (type >= 7) return flash;
        if (type < 1 || type > 3) continue;
        uint64_t address = 0;
        for (size_t k = 0; k < addressBytes; ++k) address = address * 256 + (*bytes)[1 + k];
        for (size_t k = 1 + addressBytes; k + 1 < bytes->size(); ++k)
            if (!Put(flash, address++, (*bytes)[k])) return std::nullopt;
    }
    return std::nullopt;  // no termination record
}

// Raw binary: the file itself, from address 0.
inline std::optional<Meaning> RawBinary(std::string_view file) {
    if (file.size() > kFlash) return std::nullopt;
    Meaning flash;
    for (const char c : file) flash.push_back(static_cast<unsigned char>(c));
    return flash;
}

// The texts a file may spell: its bytes, the bytes behind a UTF-8 byte order
// mark, and ASCII saved as UTF-16 of either byte order, with or without its
// mark. A text format means what one of these readings means.
inline std::vector<std::string> Readings(std::string_view file) {
    std::vector<std::string> readings{std::string(file)};
    if (file.starts_with("\xEF\xBB\xBF")) readings.emplace_back(file.substr(3));
    for (const size_t from : {size_t{0}, size_t{2}}) {
        for (const bool little : {true, false}) {
            std::string ascii;
            bool fits = true;
            for (size_t k = from; k + 1 < file.size() && fits; k += 2) {
                const auto low = static_cast<unsigned char>(file[little ? k : k + 1]);
                const auto high = static_cast<unsigned char>(file[little ? k + 1 : k]);
                fits = high == 0 && low < 0x80;
                ascii += static_cast<char>(low);
            }
            if (fits) readings.push_back(ascii);
        }
    }
    return readings;
}

}  // namespace zemt::reference
