// Any bytes as a firmware file: the reader never fails unsafely, an image it
// takes is what the file means in its format (decoded a second time from the
// format's definition), and it survives the form avrdude is handed unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"
#include "firmware_meaning.h"
#include "flash_image_bytes.h"

namespace {

using namespace zemt;

bool SameAs(const FlashImage& image, const reference::Meaning& meaning) {
    for (size_t address = 0; address < std::max(image.End(), meaning.size()); ++address) {
        const int byte = image.Has(address) ? image.At(address) : -1;
        if (byte != (address < meaning.size() ? meaning[address] : -1)) return false;
    }
    return true;
}

uint32_t Little(std::string_view file, size_t at, size_t length) {
    uint32_t value = 0;
    for (size_t k = 0; k < length; ++k) value |= uint32_t{static_cast<uint8_t>(file[at + k])} << (8 * k);
    return value;
}

// ELF: every byte of the image is the file's byte at its place in a loadable
// segment (program header type 1), at that segment's physical address.
bool ElfBytesAreTheFiles(const FlashImage& image, std::string_view file) {
    const uint32_t at = Little(file, 28, 4), size = Little(file, 42, 2), count = Little(file, 44, 2);
    for (size_t address = 0; address < image.End(); ++address) {
        if (!image.Has(address)) continue;
        bool found = false;
        for (uint32_t k = 0; k < count && !found; ++k) {
            const size_t entry = at + size_t{k} * size;
            if (Little(file, entry, 4) != 1) continue;
            const uint32_t offset = Little(file, entry + 4, 4), physical = Little(file, entry + 12, 4),
                           bytes = Little(file, entry + 16, 4);
            if (address < physical || address - physical >= bytes) continue;
            found = static_cast<uint8_t>(file[offset + (address - physical)]) == image.At(address);
        }
        if (!found) return false;
    }
    return true;
}

bool MeansTheImage(const FirmwareFile& read, std::string_view file) {
    switch (read.format) {
        case ImageFormat::RawBinary: {
            const auto meaning = reference::RawBinary(file);
            return meaning && SameAs(read.image, *meaning);
        }
        case ImageFormat::IntelHex:
        case ImageFormat::SRecord:
            for (const std::string& text : reference::Readings(file)) {
                const auto meaning =
                    read.format == ImageFormat::IntelHex ? reference::IntelHex(text) : reference::SRecord(text);
                if (meaning && SameAs(read.image, *meaning)) return true;
            }
            return false;
        case ImageFormat::Elf: return ElfBytesAreTheFiles(read.image, file);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const FirmwareFile read = ReadFirmwareFile(file);
    if (read.Good() != read.what.empty()) std::abort();
    if (!read.Good()) return 0;
    // A good image is a program: data at 0 and a reset vector there, inside the flash.
    if (!read.image.Has(0) || !read.image.Has(1) || read.image.End() > kFlashBytes) std::abort();
    if (!MeansTheImage(read, file)) std::abort();
    const FirmwareFile again = ReadFirmwareFile(IntelHexForm(read.image));
    if (!again.Good() || again.format != ImageFormat::IntelHex) std::abort();
    if (again.image.ErasedFlashWithImage() != read.image.ErasedFlashWithImage()) std::abort();
    if (again.image.End() != read.image.End() ||
        zemt::testing::DataBytesOf(again.image) != zemt::testing::DataBytesOf(read.image))
        std::abort();
    return 0;
}
