/*
 * Compares lowercase hex digests with a fixed table.
 */
#include <gtest/gtest.h>

#include "common/sha256.h"

namespace zemt {
namespace {

// FIPS 180-2's examples, and lengths on either side of a block's padding.
TEST(Sha256Hex, MatchesTheStandardsExamples) {
    // With the 0x80 byte and the 8-byte length, 55 bytes just fill one 64-byte block, 56 spill
    // into a second, and 64 leave a second block of padding alone.
    const struct {
        Text bytes, hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Text(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {Text(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {Text(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {Text(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    // Prints the length, since a million characters would bury the report.
    for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.hex) << c.bytes.size();
}

}  // namespace
}  // namespace zemt
