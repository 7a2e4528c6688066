#include <gtest/gtest.h>

#include "common/text.h"

namespace zemt {
namespace {

TEST(Copy, FollowsTheSubstringRule) {
    struct Case {
        Text s;
        long p, n;
        Text expected;
    };
    const Case cases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 10, "def"}, {"abcdef", 0, 2, "ab"},
        {"abcdef", -5, 2, "ab"}, {"abcdef", 6, 1, "f"},    {"abcdef", 7, 1, ""},
        {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},    {"", 1, 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Copy(c.s, c.p, c.n), c.expected) << c.s << " " << c.p << " " << c.n;
}

TEST(DisplayText, KeepsUtf8AndShowsOtherBytesAsLatin1) {
    EXPECT_EQ(DisplayText("plain"), "plain");
    EXPECT_EQ(DisplayText("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");    // UTF-8 "été" stays
    EXPECT_EQ(DisplayText("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");            // Latin-1 "été" becomes UTF-8
    EXPECT_EQ(DisplayText("\xC3"), "\xC3\x83");                          // a cut sequence is shown byte by byte
    EXPECT_EQ(DisplayText("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");  // no surrogates
}

}  // namespace
}  // namespace zemt
