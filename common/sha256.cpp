/*
 * Computes the digest of a text held in memory. Whole 64-byte blocks go straight from the input
 * through Compress, then the remainder is padded in a local buffer and compressed as well. Both
 * loops update the same eight-word state, so blocks must be taken in order before that state is
 * written out as 64 hex digits.
 */
#include "common/sha256.h"

#include <array>
#include <cstdint>

namespace zemt {

namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay between 1 and 31, since shifting a 32-bit value by 32 is undefined.
constexpr uint32_t Rotated(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Reads exactly 64 bytes from block. The sums rely on unsigned arithmetic wrapping modulo 2^32.
void Compress(std::array<uint32_t, 8>& state, const unsigned char* block) {
    std::array<uint32_t, 64> w{};
    // Bytes are joined highest first, so the result does not depend on the machine's byte order.
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 | uint32_t{block[4 * t + 2]} << 8 |
               uint32_t{block[4 * t + 3]};
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = Rotated(w[t - 15], 7) ^ Rotated(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = Rotated(w[t - 2], 17) ^ Rotated(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
             h = state[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t s1 = Rotated(e, 6) ^ Rotated(e, 11) ^ Rotated(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t first = h + s1 + choice + kRound[t] + w[t];
        const uint32_t s0 = Rotated(a, 2) ^ Rotated(a, 13) ^ Rotated(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t second = s0 + majority;
        // Keep this order: each variable is copied on before it is overwritten, and e needs d's
        // old value.
        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }
    // Adding to the incoming state, not replacing it, chains this block to the ones before.
    const std::array<uint32_t, 8> added{a, b, c, d, e, f, g, h};
    for (int k = 0; k < 8; ++k) state[k] += added[k];
}

}  // namespace

Text Sha256Hex(const Text& bytes) {
    std::array<uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Rounds down to full blocks: 150 bytes give 128, which leaves 22 for the tail.
    size_t whole = bytes.size() / 64 * 64;
    for (size_t k = 0; k < whole; k += 64) Compress(state, data + k);
    // The last bytes, a 1 bit, zeros, and the length in bits.
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - whole;
    for (size_t k = 0; k < rest; ++k) tail[k] = data[whole + k];
    tail[rest] = 0x80;
    // The marker byte and the 8-byte length need 9 bytes, so a rest of 55 still fits one block and
    // 56 takes two.
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
    // The length is stored highest byte first, ending on the last byte of the final block.
    for (int k = 0; k < 8; ++k) tail[tailLength - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
    for (size_t k = 0; k < tailLength; k += 64) Compress(state, tail + k);

    static constexpr char kHex[] = "0123456789abcdef";
    Text hex;
    // Four bits at a time from the top, so leading zeros are kept and each word gives eight
    // digits.
    for (const uint32_t word : state)
        for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 0xF];
    return hex;
}

}  // namespace zemt
