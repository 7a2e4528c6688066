#pragma once
// File names in the order file managers show them: letter case ignored, and
// a run of digits compared as the number it writes, so "riro-1.9" comes
// before "riro-1.10". Names that differ only in case or in leading zeros
// still have a fixed order, so a sort is the same on every system.
#include "common/text.h"

namespace zemt {

bool NameOrderLess(const Text& a, const Text& b);

}  // namespace zemt
