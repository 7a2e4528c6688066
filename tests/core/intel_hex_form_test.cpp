// The form avrdude is handed: read back, it is the image it was made from,
// in records that every avrdude from 6.3 on reads (at most 16 data bytes,
// lines far below 6.3's and 7.1's 255 characters).
#include <gtest/gtest.h>

#include <sstream>

#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"
#include "flash_image_bytes.h"

namespace zemt {
namespace {

// Addresses no piece covers are left unset, which is how the cases below get their gaps.
FlashImage ImageOf(const std::vector<std::pair<size_t, std::vector<uint8_t>>>& pieces) {
    FlashImage image;
    for (const auto& [address, bytes] : pieces) image.Put(address, bytes.data(), bytes.size());
    return image;
}

TEST(IntelHexForm, ReadsBackAsTheImageItWasMadeFrom) {
    std::vector<uint8_t> full(kFlashBytes);
    for (size_t k = 0; k < full.size(); ++k) full[k] = static_cast<uint8_t>(k * 31 + 7);
    // With the next byte this is the start of an AVR JMP, so every image below begins with one at
    // address 0.
    full[0] = 0x0C;
    full[1] = 0x94;
    const std::vector<uint8_t> jmp{0x0C, 0x94, 0x00, 0x00};
    struct Case {
        const char* name;
        FlashImage image;
    };
    // The 17 bytes at 0x107 need more than one record, the 20 at 0xFFFA put 6 below 64 KiB and 14
    // above, and 0x3FFFF is the last byte of the flash.
    const Case cases[] = {
        {"the whole flash", ImageOf({{0, full}})},
        {"one byte short of a record", ImageOf({{0, std::vector<uint8_t>(full.begin(), full.begin() + 15)}})},
        {"pieces with gaps, off the 16-byte grid, across 64 KiB",
         ImageOf({{0, jmp},
                  {0x107, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
                  {0xFFFA, std::vector<uint8_t>(20, 0x42)},
                  {0x3FFFF, {0x99}}})},
        {"0xFF bytes the file gave", ImageOf({{0, jmp}, {0x20, std::vector<uint8_t>(40, 0xFF)}})},
    };
    for (const auto& c : cases) {
        const Text hex = IntelHexForm(c.image);
        const FirmwareFile read = ReadFirmwareFile(hex);
        // Stops here on a failed read, since comparing its image would say nothing.
        ASSERT_TRUE(read.Good()) << c.name << ": " << read.what;
        EXPECT_EQ(read.image.ErasedFlashWithImage(), c.image.ErasedFlashWithImage()) << c.name;
        // Erased flash reads 0xFF, so the comparison above can't tell a given 0xFF from a gap.
        EXPECT_EQ(testing::DataBytesOf(read.image), testing::DataBytesOf(c.image)) << c.name;
        EXPECT_EQ(read.image.End(), c.image.End()) << c.name;

        std::istringstream lines(hex);
        std::string line, last;
        while (std::getline(lines, line)) {
            // A colon, then two digits each for length, two address bytes, type, checksum and up
            // to 16 data bytes: 43 characters.
            ASSERT_LE(line.size(), 1u + 2 * (5 + 16)) << c.name;
            ASSERT_TRUE(line.starts_with(":")) << c.name;
            // The type follows the colon, two length digits and four address digits.
            const std::string type = line.substr(7, 2);
            ASSERT_TRUE(type == "00" || type == "04" || type == "01") << c.name << ": " << line;
            last = line;
        }
        // Empty output fails here too, as last then stays empty.
        EXPECT_EQ(last, ":00000001FF") << c.name;
    }
}

}  // namespace
}  // namespace zemt
