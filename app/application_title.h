#pragma once
#include "common/text.h"

namespace zemt {

// The executable's file name without its folder, cut before its first dot,
// every character after the first in lower case.
Text ApplicationTitle(const Text& executablePath);

// An error's message as the error box shows it: a full stop is added when the
// last character sorts after the full stop.
Text ErrorBoxText(const Text& message);

}  // namespace zemt
