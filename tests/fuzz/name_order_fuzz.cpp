// Any three names: the firmware list's order is a strict weak order, so that
// a sort of them is the same on every system.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/name_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zemt::NameOrderLess;
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t first = all.find('\0'), second = first == std::string::npos ? first : all.find('\0', first + 1);
    if (second == std::string::npos) return 0;
    const std::string a = all.substr(0, first), b = all.substr(first + 1, second - first - 1),
                      c = all.substr(second + 1);
    const auto less = [](const std::string& x, const std::string& y) { return NameOrderLess(x, y); };
    const auto same = [&](const std::string& x, const std::string& y) { return !less(x, y) && !less(y, x); };
    if (less(a, a)) std::abort();                               // irreflexive
    if (less(a, b) && less(b, a)) std::abort();                 // asymmetric
    if (less(a, b) && less(b, c) && !less(a, c)) std::abort();  // transitive
    if (same(a, b) && same(b, c) && !same(a, c)) std::abort();  // so is being equal
    return 0;
}
