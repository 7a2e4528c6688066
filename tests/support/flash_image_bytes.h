#pragma once
// What the tests count of a flash image that the updater itself never needs.
#include <cstddef>

#include "firmware/flash_image.h"

namespace zemt::testing {

// How many bytes the image puts into the flash.
inline size_t DataBytesOf(const FlashImage& image) {
    size_t count = 0;
    for (size_t address = 0; address < image.End(); ++address) count += image.Has(address) ? 1 : 0;
    return count;
}

}  // namespace zemt::testing
