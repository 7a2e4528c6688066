#pragma once
// A text too wide for its place loses its middle, not its end: a firmware
// list's entries differ in the version at the end of their names
// ("Firmware v. riro-f…are-1.2"). Each front end measures and draws; the
// rule of what is kept is this one.
#include <functional>

#include "common/text.h"

namespace zemt {

struct MiddleElision {
    Text head, tail;   // what is kept before and after the ellipsis
    bool cut = false;  // false: the text fits whole and is all in head
};

// fits(head, tail, cut) says whether head, an ellipsis when cut, and tail
// fit. Of the texts that fit, the one that keeps the most characters; the
// end keeps one more than the head where they cannot be equal. Characters
// are whole UTF-8 sequences when utf8 is set, else single bytes (the
// system's 8-bit code page). Nothing fits: an empty head and tail, cut.
using EllipsisFits = std::function<bool(const Text& head, const Text& tail, bool cut)>;
MiddleElision ElideMiddle(const Text& text, const EllipsisFits& fits, bool utf8);

}  // namespace zemt
