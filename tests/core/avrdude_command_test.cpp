// The name avrdude is handed the image under: the file's own where every
// avrdude spells and parses it alike, a plain one for any other.
#include <gtest/gtest.h>

#include "run/avrdude_command.h"
#include "settings/device_settings.h"

namespace zemt {
namespace {

TEST(HandedFileName, KeepsANameEveryAvrdudeReadsAndReplacesAnyOther) {
    const Text plain = "firmware.zemt";
    const Text longest = Text(95, 'a') + ".zemt";  // 100 characters
    const struct {
        const char* name;
        Text file, handed;
    } cases[] = {
        {"a plain name", "abcde.zemt", "abcde.zemt"},
        {"blanks, dots and signs inside", "riro fw v1.2 (beta)+x.zemt", "riro fw v1.2 (beta)+x.zemt"},
        {"100 characters", longest, longest},
        {"101 characters", "a" + longest, plain},
        {"empty", "", plain},
        {"a leading dash, read as an option", "-U.zemt", plain},
        {"a leading blank", " abc.zemt", plain},
        {"a colon, where avrdude splits -U", "a:b.zemt", plain},
        {"a backslash", "a\\b.zemt", plain},
        {"a slash", "a/b.zemt", plain},
        {"a quote", "a\"b.zemt", plain},
        {"a wildcard", "a*b.zemt", plain},
        {"a question mark", "a?b.zemt", plain},
        {"angle brackets", "a<b>.zemt", plain},
        {"a pipe", "a|b.zemt", plain},
        {"a tab", "a\tb.zemt", plain},
        {"a letter beyond ASCII", "caf\xC3\xA9.zemt", plain},
        {"a control character", "a\x7F.zemt", plain},
    };
    for (const auto& c : cases) EXPECT_EQ(HandedFileName(c.file), c.handed) << c.name;
}

}  // namespace
}  // namespace zemt

namespace zemt {
namespace {

// Each argument whole, the file names relative to the hand-over folder; a
// fuse is verified as read before it is written, in both runs that write it.
TEST(AvrdudeCommands, ReadTheSettingsSetTheFuseThenFlashCheckAndPutItBack) {
    const std::vector<Text> part = {"avrdude", "-v", "-p", "m2560", "-c", "usbasp", "-P", "usb"};
    const auto with = [&](std::vector<Text> operations) {
        std::vector<Text> command = part;
        command.insert(command.end(), operations.begin(), operations.end());
        return command;
    };
    EXPECT_EQ(ReadFirstCommand(kSettingsMemories),
              with({"-U", "hfuse:r:hfuse.bin:r", "-U", "lock:r:lock.bin:r", "-U", "eeprom:r:eeprom.bin:r"}));
    EXPECT_EQ(FuseCommand({0xD8, 0xD0}), with({"-U", "hfuse:v:0xD8:m", "-U", "hfuse:w:0xD0:m"}));
    EXPECT_EQ(FuseCommand({0x09, 0x01}), with({"-U", "hfuse:v:0x09:m", "-U", "hfuse:w:0x01:m"}));
    EXPECT_EQ(UpdateCommand("a b.zemt", {}), with({"-U", "flash:w:a b.zemt"}));
    EXPECT_EQ(UpdateCommand("a b.zemt", {.verifySettings = true, .fuseBack = FuseChange{0xD0, 0xD8}}),
              with({"-U", "flash:w:a b.zemt", "-U", "eeprom:v:settings.hex:i", "-U", "hfuse:v:0xD0:m", "-U",
                    "hfuse:w:0xD8:m"}));
    EXPECT_EQ(UpdateCommand("a.zemt", {.verifySettings = false, .fuseBack = FuseChange{0x91, 0x99}}),
              with({"-U", "flash:w:a.zemt", "-U", "hfuse:v:0x91:m", "-U", "hfuse:w:0x99:m"}));
}

}  // namespace
}  // namespace zemt
