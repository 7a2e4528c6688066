// Any bytes as a compiled translation: the reader never reads past them,
// every entry it takes lies inside them, and each has its message's places.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "words/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto texts = TranslationsIn(bytes);
    if (texts.size() != MessageCount()) std::abort();
    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string_view text = texts[k];
        if (text.empty()) continue;
        if (text.data() < bytes.data() || text.data() + text.size() > bytes.data() + bytes.size()) std::abort();
        if (PlacesOf(text) != PlacesOf(EnglishOf(MessageAt(k)))) std::abort();
    }
    return 0;
}
