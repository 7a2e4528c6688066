#pragma once
// The flash image that a firmware file means: which byte goes to which
// address of the part's flash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/zemt_riro.h"

namespace zemt {

constexpr size_t kFlashBytes = kRiroPart.flashBytes;

class FlashImage {
public:
    // Puts bytes at an address; a later write over the same address wins,
    // as avrdude reads a file. The caller keeps them inside the flash.
    void Put(size_t address, const uint8_t* data, size_t count) {
        if (bytes_.empty()) {  // made at the first byte: most damaged files never get here
            bytes_.assign(kFlashBytes, 0xFF);
            present_.assign(kFlashBytes, 0);
        }
        for (size_t k = 0; k < count; ++k) {
            bytes_[address + k] = data[k];
            present_[address + k] = 1;
        }
        if (count > 0 && address + count > end_) end_ = address + count;
    }

    bool Has(size_t address) const { return address < end_ && present_[address] != 0; }
    uint8_t At(size_t address) const { return bytes_[address]; }
    // One past the highest address the file put a byte at; 0 when it put none.
    size_t End() const { return end_; }
    // The flash after writing the image on an erased chip: 0xFF where the
    // image has nothing; empty while it has nothing at all.
    const std::vector<uint8_t>& ErasedFlashWithImage() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> present_;  // 1 where the file put a byte
    size_t end_ = 0;
};

}  // namespace zemt
