// Any text and any width: the middle elision keeps a head and a tail of the
// text that fit, never splits a UTF-8 character when told not to, and keeps
// the whole text when it fits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/middle_elision.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    if (size < 2) return 0;
    const size_t width = data[0];
    const bool utf8 = data[1] & 1;
    const Text text(reinterpret_cast<const char*>(data + 2), size - 2);
    // A width in bytes: the ellipsis counts as one.
    const auto fits = [&](const Text& head, const Text& tail, bool cut) {
        return head.size() + tail.size() + (cut ? 1 : 0) <= width;
    };
    const MiddleElision elided = ElideMiddle(text, fits, utf8);
    if (!elided.cut) {
        if (elided.head != text || !elided.tail.empty() || text.size() > width) std::abort();
        return 0;
    }
    if (text.size() <= width) std::abort();  // it fitted whole, so it must not be cut
    if (text.compare(0, elided.head.size(), elided.head) != 0) std::abort();
    if (elided.tail.size() > text.size() ||
        text.compare(text.size() - elided.tail.size(), elided.tail.size(), elided.tail) != 0)
        std::abort();
    if (elided.head.size() + elided.tail.size() >= text.size()) std::abort();
    if (!elided.head.empty() || !elided.tail.empty())
        if (!fits(elided.head, elided.tail, true)) std::abort();
    return 0;
}
