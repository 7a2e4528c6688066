/*
 * Joins arguments into one command line, quoting those that need it.
 */
#include "command/windows_command_line.h"

namespace zemt {

namespace {

void AppendQuoted(Text& line, const Text& argument) {
    // An empty argument is quoted too, or it would vanish between the blanks.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == Text::npos) {
        line += argument;
        return;
    }
    line += '"';
    // Held back until the next character shows how many to write.
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only in front of a quote.
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

Text WindowsCommandLine(const std::vector<Text>& arguments) {
    Text line;
    for (const Text& argument : arguments) {
        AppendQuoted(line, argument);
        line += ' ';
    }
    return line;
}

}  // namespace zemt
