// A text too wide for its place keeps its head and its end, the end at least
// as long, and cuts only between whole characters.
#include <gtest/gtest.h>

#include "common/middle_elision.h"

namespace zemt {
namespace {

// A monospaced measure: each character one unit, the ellipsis one more.
EllipsisFits FitsIn(size_t width, bool utf8) {
    return [=](const Text& head, const Text& tail, bool cut) {
        size_t units = cut ? 1 : 0;
        for (const Text* piece : {&head, &tail})
            for (const char c : *piece) units += !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return units <= width;
    };
}

Text Shown(const MiddleElision& e) { return e.cut ? e.head + "~" + e.tail : e.head; }

TEST(ElideMiddle, KeepsTheEndThatTellsTheVersionsApart) {
    const struct {
        Text text;
        size_t width;
        Text shown;
    } cases[] = {
        {"Firmware v. riro-firmware-1.2", 40, "Firmware v. riro-firmware-1.2"},  // fits: whole
        {"Firmware v. riro-firmware-1.2", 29, "Firmware v. riro-firmware-1.2"},
        {"Firmware v. riro-firmware-1.2", 28, "Firmware v. r~o-firmware-1.2"},
        {"Firmware v. riro-firmware-1.2", 20, "Firmware ~rmware-1.2"},  // the end one longer
        {"Firmware v. riro-firmware-1.2", 2, "~2"},
        {"Firmware v. riro-firmware-1.2", 1, "~"},
        {"Firmware v. riro-firmware-1.2", 0, "~"},  // nothing fits: the front end draws what it can
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(ElideMiddle(c.text, FitsIn(c.width, false), false)), c.shown) << c.width;
}

TEST(ElideMiddle, CutsBetweenWholeCharacters) {
    const Text name = "v. \xc3\xa9t\xc3\xa9-\xe2\x82\xac-1.2";  // "v. été-€-1.2": 12 characters
    const MiddleElision e = ElideMiddle(name, FitsIn(6, true), true);
    EXPECT_EQ(Shown(e), "v.~1.2");
    const MiddleElision wider = ElideMiddle(name, FitsIn(10, true), true);
    EXPECT_EQ(Shown(wider), "v. \xc3\xa9~\xe2\x82\xac-1.2");
    // In an 8-bit code page every byte is a character of its own.
    EXPECT_EQ(Shown(ElideMiddle("ab\xc3\xa9"
                                "cd",
                                FitsIn(4, false), false)),
              "a~cd");
}

}  // namespace
}  // namespace zemt
