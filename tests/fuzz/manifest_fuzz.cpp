// Any bytes as a program's application manifest: the reader never reads
// past them, finds UTF-8 only where the element is named, and what it found
// stays found whatever follows.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "command/program_spelling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const std::string_view head = bytes.substr(0, cut);
    const bool whole = ManifestSetsUtf8(bytes);
    if (whole && bytes.find("activeCodePage") == std::string_view::npos) std::abort();
    if (ManifestSetsUtf8(head) && !whole) std::abort();
    return 0;
}
