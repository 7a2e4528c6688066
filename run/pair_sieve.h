#pragma once
// A quick test that a line holds none of a few words. Each word is known by
// one pair of adjacent bytes in it: a line in which none of the pairs occurs
// holds none of the words, so only a line with a pair needs the words' own
// searches. One pass over the line, without a branch per byte, where a
// search per word scans it again for every word.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace zemt {

class PairSieve {
public:
    static constexpr size_t kMostPairs = 32;

    // A pair of two bytes, as it stands or in every letter case; at most
    // kMostPairs of them in all.
    void Add(std::string_view pair) { AddGroup(std::array{Byte(pair[0])}, std::array{Byte(pair[1])}); }
    void AddInAnyCase(std::string_view pair) { AddGroup(Cases(pair[0]), Cases(pair[1])); }

    bool MayHold(std::string_view line) const {
        uint32_t found = 0, startedBefore = 0;
        for (const char c : line) {
            found |= startedBefore & ends_[Byte(c)];
            startedBefore = starts_[Byte(c)];
        }
        return found != 0;
    }

private:
    static unsigned Byte(char c) { return static_cast<unsigned char>(c); }
    static std::array<unsigned, 2> Cases(char c) {
        const unsigned lower = c >= 'A' && c <= 'Z' ? Byte(c) + 32 : Byte(c);
        return {lower, lower >= 'a' && lower <= 'z' ? lower - 32 : lower};
    }
    // Each pair has a bit of its own, so that the bytes of two pairs never
    // make a third.
    template <typename Firsts, typename Seconds>
    void AddGroup(const Firsts& firsts, const Seconds& seconds) {
        if (pairs_ == kMostPairs) throw std::length_error("a pair sieve holds at most 32 pairs");
        const uint32_t bit = uint32_t{1} << pairs_++;
        for (const unsigned first : firsts) starts_[first] |= bit;
        for (const unsigned second : seconds) ends_[second] |= bit;
    }

    std::array<uint32_t, 256> starts_{}, ends_{};  // the pairs each byte starts and ends
    size_t pairs_ = 0;
};

}  // namespace zemt
