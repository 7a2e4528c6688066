#pragma once
// A compiled translation in gettext's MO form, as msgfmt writes it, read in
// place: the bytes stay where they are and every lookup is bounded by them.
// Bytes that are not a whole MO file read as a file with no entries.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zemt {

class MoFile {
public:
    explicit MoFile(std::string_view bytes);
    // How many entries it holds; 0 for bytes that are not a MO file.
    uint32_t Count() const { return count_; }
    // The original (with its context before a 0x04) and the translation of
    // entry k; nothing where the entry lies outside the bytes.
    std::optional<std::string_view> Original(uint32_t k) const { return StringAt(originals_, k); }
    std::optional<std::string_view> Translation(uint32_t k) const { return StringAt(translations_, k); }

private:
    std::optional<uint32_t> Word(uint64_t offset) const;
    std::optional<std::string_view> StringAt(uint32_t table, uint32_t k) const;

    std::string_view bytes_;
    bool swapped_ = false;  // written on a machine of the other byte order
    uint32_t count_ = 0, originals_ = 0, translations_ = 0;
};

}  // namespace zemt
