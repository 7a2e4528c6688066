#pragma once
// A read of at most limit bytes, piece by piece, as every file the updater
// reads is read: readSome(buffer, wanted) gives the bytes it read, 0 at the
// end, or less than 0 on a failure.
#include <algorithm>
#include <cstddef>

#include "common/text.h"

namespace zemt {

// False when a read failed; bytes then holds what came before it.
template <typename ReadSome>
bool ReadBounded(size_t limit, Text& bytes, ReadSome readSome) {
    bytes.clear();
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        const long got = readSome(buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

}  // namespace zemt
