#include "words/mo_file.h"

namespace zemt {

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kLargestCount = 1u << 16;  // far more than any catalogue; bounds a damaged header

uint32_t Swapped(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

}  // namespace

MoFile::MoFile(std::string_view bytes) : bytes_(bytes) {
    const auto magic = Word(0);
    if (!magic || (*magic != kMagic && Swapped(*magic) != kMagic)) return;
    swapped_ = *magic != kMagic;
    const auto revision = Word(4), count = Word(8), originals = Word(12), translations = Word(16);
    // Revision 0 is the only one whose tables everything reads alike (its minor revisions add to the end).
    if (!revision || (*revision >> 16) != 0 || !count || !originals || !translations || *count > kLargestCount) return;
    count_ = *count;
    originals_ = *originals;
    translations_ = *translations;
}

std::optional<uint32_t> MoFile::Word(uint64_t offset) const {
    if (offset + 4 > bytes_.size()) return std::nullopt;
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes_[offset + k]);
    return swapped_ ? Swapped(value) : value;
}

std::optional<std::string_view> MoFile::StringAt(uint32_t table, uint32_t k) const {
    if (k >= count_) return std::nullopt;
    const uint64_t entry = uint64_t{table} + uint64_t{k} * 8;
    const auto length = Word(entry), offset = Word(entry + 4);
    // Each string is followed by a NUL, which the length leaves out.
    if (!length || !offset || uint64_t{*offset} + *length >= bytes_.size()) return std::nullopt;
    return bytes_.substr(*offset, *length);
}

}  // namespace zemt
