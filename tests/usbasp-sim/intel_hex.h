#pragma once
// Firmware images for the tests and the demo: bytes as Intel hex, the format
// avrdude detects in a .zemt file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zemt::testing {

inline std::string IntelHex(const std::vector<uint8_t>& bytes) {
    std::string hex;
    char record[64];
    for (size_t at = 0; at < bytes.size(); at += 16) {
        if (at % 0x10000 == 0 && at > 0) {  // extended linear address beyond 64 KiB
            const unsigned upper = static_cast<unsigned>(at >> 16);
            const unsigned sum = 2 + 4 + (upper >> 8) + (upper & 0xFF);
            std::snprintf(record, sizeof record, ":02000004%04X%02X\n", upper, (0x100 - (sum & 0xFF)) & 0xFF);
            hex += record;
        }
        const size_t count = bytes.size() - at < 16 ? bytes.size() - at : 16;
        const unsigned address = static_cast<unsigned>(at & 0xFFFF);
        unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF);
        std::snprintf(record, sizeof record, ":%02X%04X00", static_cast<unsigned>(count), address);
        hex += record;
        for (size_t k = 0; k < count; ++k) {
            std::snprintf(record, sizeof record, "%02X", bytes[at + k]);
            hex += record;
            sum += bytes[at + k];
        }
        std::snprintf(record, sizeof record, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        hex += record;
    }
    return hex + ":00000001FF\n";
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
