#pragma once
// The user's language, as Windows says it: the user's UI language.
#include "words/language.h"

namespace zemt {

Language Win32UserLanguage();

}  // namespace zemt
