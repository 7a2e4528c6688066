#include <gtest/gtest.h>

#include "run/avrdude_command.h"
#include "command/windows_command_line.h"

namespace zemt {
namespace {

TEST(WindowsCommandLine, IsTheUpdateLineWithOneBlankAndQuotesOnlyWhereNeeded) {
    EXPECT_EQ(WindowsCommandLine(UpdateCommand("abcde.zemt", {})),
              "avrdude -v -p m2560 -c usbasp -P usb -U flash:w:abcde.zemt ");
    EXPECT_EQ(WindowsCommandLine(UpdateCommand("a b.zemt", {})),
              "avrdude -v -p m2560 -c usbasp -P usb -U \"flash:w:a b.zemt\" ");
    struct Case {
        Text argument, quoted;
    };
    const Case cases[] = {
        {"", "\"\" "},
        {"say \"hi\"", "\"say \\\"hi\\\"\" "},
        {"dir with\\", "\"dir with\\\\\" "},        // a final backslash doubles before the closing quote
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\" "},        // two backslashes before a quote: five and the quote
        {"C:\\path\\x.zemt", "C:\\path\\x.zemt "},  // backslashes alone stay as they are
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine({c.argument}), c.quoted) << c.argument;
}

}  // namespace
}  // namespace zemt
