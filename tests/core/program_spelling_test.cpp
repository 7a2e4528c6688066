/*
 * Checks two decisions by table: which spelling a program's path gets from three facts, and
 * whether a manifest's text sets UTF-8. Both calls are judged by their return value alone, so each
 * row stands by itself and their order does not matter.
 */
#include <gtest/gtest.h>

#include "command/program_spelling.h"

namespace zemt {
namespace {

TEST(ChooseSpelling, TakesTheLongPathWhereItIsSpeltAndShortNamesOnlyAsTheLastWay) {
    using enum ProgramSpelling;
    struct Case {
        ProgramSpellingFacts facts;
        ProgramSpelling chosen;
    };
    // The facts rank in order: UTF-8 wins even when all three hold, the long path beats the short
    // one, and Unreachable is left when none holds.
    const Case cases[] = {
        {{.speaksUtf8 = true, .longPathsSpelt = false, .shortPathsSpelt = false}, Utf8},
        {{.speaksUtf8 = true, .longPathsSpelt = true, .shortPathsSpelt = true}, Utf8},
        {{.speaksUtf8 = false, .longPathsSpelt = true, .shortPathsSpelt = true}, Long},
        {{.speaksUtf8 = false, .longPathsSpelt = false, .shortPathsSpelt = true}, Short},
        // 8.3 names switched off, or an old Windows that ignores the manifest.
        {{.speaksUtf8 = false, .longPathsSpelt = false, .shortPathsSpelt = false}, Unreachable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSpelling(c.facts), c.chosen)
            << c.facts.speaksUtf8 << c.facts.longPathsSpelt << c.facts.shortPathsSpelt;
}

TEST(ManifestSetsUtf8, ReadsTheActiveCodePageElementAlone) {
    const auto manifest = [](const char* settings) {
        return std::string("<?xml version=\"1.0\"?><assembly><application><windowsSettings>") + settings +
               "</windowsSettings></application></assembly>";
    };
    struct Case {
        const char* settings;
        bool utf8;
    };
    // A namespace prefix, letter case and surrounding white space make no difference, but the name
    // must match whole and stand in an opening tag with the value inside it.
    const Case cases[] = {
        {"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>",
         true},
        {"<ws2019:activeCodePage>utf-8</ws2019:activeCodePage>", true},
        {"<activeCodePage>\n  UTF-8\n</activeCodePage>", true},
        {"<activeCodePage>Legacy</activeCodePage>", false},
        {"<activeCodePage>en-US</activeCodePage>", false},
        {"<activeCodePage/>UTF-8", false},
        {"<activeCodePageX>UTF-8</activeCodePageX>", false},
        {"<!-- activeCodePage UTF-8 -->", false},
        {"<description>activeCodePage>UTF-8</description>", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ManifestSetsUtf8(manifest(c.settings)), c.utf8) << c.settings;
    // Cut anywhere: never read past the end.
    const std::string whole = manifest("<activeCodePage>UTF-8</activeCodePage>");
    // The answer turns true one character after "UTF-8", when the closing tag's "<" shows that the
    // value has ended. Each view shares the whole string's bytes, so reading past its end could
    // find that "<" too early and fail here.
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_EQ(ManifestSetsUtf8(std::string_view(whole).substr(0, length)), length > whole.find("</activeCodePage>"))
            << length;
}

}  // namespace
}  // namespace zemt
