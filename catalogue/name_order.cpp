#include "catalogue/name_order.h"

#include <algorithm>
#include <cstddef>

namespace zemt {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Below 0 when a sorts first, above when b does, 0 when the natural order
// sees no difference.
int NaturalCompare(const Text& a, const Text& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Compare the numbers: without leading zeros, the longer run is
            // the larger; of equal length, the first differing digit decides.
            size_t startA = i, startB = j;
            while (startA < a.size() && a[startA] == '0') ++startA;
            while (startB < b.size() && b[startB] == '0') ++startB;
            size_t endA = startA, endB = startB;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            for (size_t k = 0; k < endA - startA; ++k)
                if (a[startA + k] != b[startB + k]) return a[startA + k] < b[startB + k] ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool NameOrderLess(const Text& a, const Text& b) {
    if (const int natural = NaturalCompare(a, b)) return natural < 0;
    return a < b;  // the same to the eye: the bytes decide, upper case first
}

}  // namespace zemt
