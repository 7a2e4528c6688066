#pragma once
// The user's language, as POSIX says it: LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG, read as gettext reads them. The names are read, never looked up in
// the system's locales, so a language works whether or not its locale is
// installed.
#include "words/language.h"

namespace zemt {

Language PosixUserLanguage();

}  // namespace zemt
