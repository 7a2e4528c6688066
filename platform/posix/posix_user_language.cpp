/*
 * Reads four environment variables afresh on each call and leaves the choice between them to
 * ChooseLanguage.
 */
#include "platform/posix/posix_user_language.h"

#include <cstdlib>

namespace zemt {

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives null, which no string_view may be built from; unset and empty so
    // read alike.
    return value ? value : "";
}

}  // namespace

Language PosixUserLanguage() {
    return ChooseLanguage({.languageList = Variable("LANGUAGE"),
                           .lcAll = Variable("LC_ALL"),
                           .lcMessages = Variable("LC_MESSAGES"),
                           .lang = Variable("LANG")});
}

}  // namespace zemt
