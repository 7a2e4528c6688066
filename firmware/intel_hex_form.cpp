/*
 * Turns a flash image into Intel HEX text by walking its addresses upwards, passing over those
 * without data and gathering each run of present bytes into records. An image that holds nothing
 * yields the end record alone.
 */
#include "firmware/intel_hex_form.h"

#include <cstdint>

namespace zemt {

namespace {

constexpr size_t kRecordBytes = 16;
constexpr char kDigits[] = "0123456789ABCDEF";

// One record: its length, address, type, data and checksum, then LF.
void AppendRecord(Text& out, unsigned type, unsigned address, const uint8_t* data, size_t count) {
    char line[1 + 2 * (5 + kRecordBytes) + 1];
    size_t at = 0;
    unsigned sum = 0;
    const auto put = [&](unsigned byte) {
        line[at++] = kDigits[byte >> 4];
        line[at++] = kDigits[byte & 0xF];
        sum += byte;
    };
    line[at++] = ':';
    put(static_cast<unsigned>(count));
    put(address >> 8 & 0xFF);
    put(address & 0xFF);
    put(type);
    for (size_t k = 0; k < count; ++k) put(data[k]);
    // Makes all bytes of the record add up to 0 modulo 256, as ReadIntelHex checks; the outer mask
    // turns 0x100 into 0 when the sum is already 0.
    put((0x100 - (sum & 0xFF)) & 0xFF);
    line[at++] = '\n';
    out.append(line, at);
}

}  // namespace

Text IntelHexForm(const FlashImage& image) {
    Text out;
    out.reserve(image.End() / kRecordBytes * 44 + 64);
    const auto& bytes = image.ErasedFlashWithImage();
    // Equals no real upper half, so even address 0 gets an address record first.
    size_t upper = SIZE_MAX;  // the 64 KiB the last address record named
    for (size_t address = 0; address < image.End();) {
        if (!image.Has(address)) {
            ++address;
            continue;
        }
        // A record ends at the next multiple of 16, or before a gap.
        const size_t limit = (address / kRecordBytes + 1) * kRecordBytes;
        size_t end = address + 1;
        while (end < limit && image.Has(end)) ++end;
        if (address >> 16 != upper) {
            upper = address >> 16;
            const uint8_t segment[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
            AppendRecord(out, 0x04, 0, segment, 2);
        }
        // Address 0x10010 is written as 0x0010 under upper half 1; ending at multiples of 16 keeps
        // a record from crossing 64 KiB.
        AppendRecord(out, 0x00, static_cast<unsigned>(address & 0xFFFF), bytes.data() + address, end - address);
        address = end;
    }
    out += ":00000001FF\n";
    return out;
}

}  // namespace zemt
