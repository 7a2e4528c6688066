/*
 * Asks Windows afresh on each call and keeps no result.
 */
#include "platform/win32/win32_user_language.h"

#include <windows.h>

namespace zemt {

Language Win32UserLanguage() { return LanguageOfWindowsUi(GetUserDefaultUILanguage()); }

}  // namespace zemt
