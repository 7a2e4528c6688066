#pragma once
// The PO files of words/po/, compiled by msgfmt at the build and carried in
// the program as bytes (the build writes their definition).
#include <string_view>

#include "words/language.h"

namespace zemt {

// The MO bytes of a language; empty for English, and for one not built in.
std::string_view CompiledTranslation(Language language);

}  // namespace zemt
