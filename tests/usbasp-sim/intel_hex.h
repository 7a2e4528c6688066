#pragma once
// Firmware images for the tests and the demo: bytes as Intel HEX, the format
// avrdude detects in a .zemt file, or as S-records.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zemt::testing {

// One record of hex digits after its start ("S1", ":"), with its checksum:
// Intel HEX sums to 0, S-record to 0xFF.
inline std::string Record(const std::string& start, const std::vector<uint8_t>& bytes, bool intel) {
    std::string record = start;
    char digits[4];
    unsigned sum = 0;
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        record += digits;
        sum += byte;
    }
    std::snprintf(digits, sizeof digits, "%02X", intel ? (0x100 - (sum & 0xFF)) & 0xFF : 0xFF - (sum & 0xFF));
    return record + digits + "\n";
}

// Bytes from address 0 as Intel HEX, in records of the given length, with an
// extended linear address before each 64 KiB past the first.
inline std::string IntelHex(const std::vector<uint8_t>& bytes, size_t recordBytes = 16) {
    std::string hex;
    for (size_t at = 0; at < bytes.size();) {
        if (at % 0x10000 == 0 && at > 0)
            hex += Record(":", {2, 0, 0, 4, static_cast<uint8_t>(at >> 24), static_cast<uint8_t>(at >> 16)}, true);
        // A record never crosses into the next 64 KiB.
        const size_t count = std::min({recordBytes, bytes.size() - at, 0x10000 - at % 0x10000});
        std::vector<uint8_t> record{static_cast<uint8_t>(count), static_cast<uint8_t>(at >> 8),
                                    static_cast<uint8_t>(at), 0};
        record.insert(record.end(), bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(at + count));
        hex += Record(":", record, true);
        at += count;
    }
    return hex + ":00000001FF\n";
}

// Bytes from address 0 as S-records of type 1, 2 or 3 in records of the
// given length, with a header, a record count (S5) and the matching end.
inline std::string SRecords(const std::vector<uint8_t>& bytes, int type, size_t recordBytes) {
    const size_t addressBytes = static_cast<size_t>(type) + 1;
    const auto address = [&](size_t at) {
        std::vector<uint8_t> field;
        for (size_t k = addressBytes; k-- > 0;) field.push_back(static_cast<uint8_t>(at >> (8 * k)));
        return field;
    };
    std::string text = Record("S0", {3, 0, 0}, false);
    size_t records = 0;
    for (size_t at = 0; at < bytes.size(); at += recordBytes, ++records) {
        const size_t count = std::min(recordBytes, bytes.size() - at);
        std::vector<uint8_t> record{static_cast<uint8_t>(addressBytes + count + 1)};
        const auto field = address(at);
        record.insert(record.end(), field.begin(), field.end());
        record.insert(record.end(), bytes.begin() + static_cast<long>(at),
                      bytes.begin() + static_cast<long>(at + count));
        text += Record(std::string{'S', static_cast<char>('0' + type)}, record, false);
    }
    if (records < 0x10000)
        text += Record("S5", {3, static_cast<uint8_t>(records >> 8), static_cast<uint8_t>(records)}, false);
    std::vector<uint8_t> end{static_cast<uint8_t>(addressBytes + 1)};
    const auto zero = address(0);
    end.insert(end.end(), zero.begin(), zero.end());
    return text + Record(std::string{'S', static_cast<char>('0' + 10 - type)}, end, false);
}

// A firmware image of the given size, different for every seed, no byte
// 0xFF. It starts as every ATmega2560 program does, with a jmp at address 0.
inline std::vector<uint8_t> FirmwareImage(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>((state >> 24) | 1);  // never 0: a bit to clear is always there
    }
    const uint8_t jmp[] = {0x0C, 0x94};
    for (size_t k = 0; k < size && k < sizeof jmp; ++k) bytes[k] = jmp[k];
    return bytes;
}

}  // namespace zemt::testing
