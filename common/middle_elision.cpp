#include "common/middle_elision.h"

#include <cstddef>
#include <vector>

namespace zemt {

namespace {

// Where each character starts, and the text's end last.
std::vector<size_t> CharacterStarts(const Text& text, bool utf8) {
    std::vector<size_t> starts;
    for (size_t k = 0; k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        // A continuation byte belongs to the character before it.
        if (utf8 && (byte & 0xC0) == 0x80 && !starts.empty()) continue;
        starts.push_back(k);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

MiddleElision ElideMiddle(const Text& text, const EllipsisFits& fits, bool utf8) {
    if (fits(text, {}, false)) return {text, {}, false};
    const std::vector<size_t> starts = CharacterStarts(text, utf8);
    const size_t characters = starts.size() - 1;
    // Fewer kept characters fit no worse: search the most that fit.
    const auto piecesKeeping = [&](size_t kept) {
        const size_t head = kept / 2, tail = kept - head;
        return MiddleElision{text.substr(0, starts[head]), text.substr(starts[characters - tail]), true};
    };
    const auto fitsKeeping = [&](size_t kept) {
        const MiddleElision pieces = piecesKeeping(kept);
        return fits(pieces.head, pieces.tail, true);
    };
    if (characters == 0 || !fitsKeeping(0)) return {{}, {}, true};
    size_t low = 0, high = characters - 1;  // the whole text does not fit
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (fitsKeeping(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return piecesKeeping(low);
}

}  // namespace zemt
