/*
 * Derives a title from an executable's path and completes error messages with a full stop.
 */
#include "app/application_title.h"

#include <cctype>

namespace zemt {

Text ApplicationTitle(const Text& executablePath) {
    const size_t slash = executablePath.find_last_of("/\\");
    Text name = slash == Text::npos ? executablePath : executablePath.substr(slash + 1);
    // Without a dot, find gives npos and the whole name stays; "/opt/ZEMT3.1.exe" becomes "ZEMT3",
    // then "Zemt3".
    name = name.substr(0, name.find('.'));
    for (size_t k = 1; k < name.size(); ++k)
        name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[k])));
    return name;
}

Text ErrorBoxText(const Text& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace zemt
