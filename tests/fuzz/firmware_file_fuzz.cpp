// Any bytes as a firmware file: the reader never fails unsafely, and an
// image it takes survives the form avrdude is handed unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    const FirmwareFile read = ReadFirmwareFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.Good() != read.what.empty()) std::abort();
    if (!read.Good()) return 0;
    // A good image is a program: data at 0 and a reset vector there, inside the flash.
    if (!read.image.Has(0) || !read.image.Has(1) || read.image.End() > kFlashBytes) std::abort();
    const FirmwareFile again = ReadFirmwareFile(IntelHexForm(read.image));
    if (!again.Good() || again.format != ImageFormat::IntelHex) std::abort();
    if (again.image.ErasedFlashWithImage() != read.image.ErasedFlashWithImage()) std::abort();
    if (again.image.End() != read.image.End() || again.image.DataBytes() != read.image.DataBytes()) std::abort();
    return 0;
}
