#include "run/avrdude_command.h"

#include <algorithm>
#include <string_view>

namespace zemt {

const Text kAvrdudeProgram = "avrdude";
const Text kPlainHandedName = "firmware.zemt";

Text HandedFileName(const Text& firmwareFileName) {
    constexpr size_t kLongest = 100;
    // Printable ASCII, less what a Windows file name cannot hold and the
    // colon that avrdude splits its -U argument at.
    const auto plain = [](char c) {
        return c >= ' ' && c <= '~' && std::string_view(":\\/\"*?<>|").find(c) == std::string_view::npos;
    };
    const bool spelt = !firmwareFileName.empty() && firmwareFileName.size() <= kLongest && firmwareFileName[0] != '-' &&
                       firmwareFileName[0] != ' ' &&
                       std::all_of(firmwareFileName.begin(), firmwareFileName.end(), plain);
    return spelt ? firmwareFileName : kPlainHandedName;
}

const Text kHighFuseFile = "hfuse.bin";
const Text kLockFile = "lock.bin";
const Text kEepromFile = "eeprom.bin";
const Text kSettingsFile = "settings.hex";

namespace {

// "usbasp" in lower case: avrdude 7.3 refuses "USBasp" as ambiguous.
std::vector<Text> ToThePart() { return {kAvrdudeProgram, "-v", "-p", "m2560", "-c", "usbasp", "-P", "usb"}; }

}  // namespace

std::vector<Text> UpdateCommand(const Text& firmwareFileName, bool writeSettingsBack) {
    std::vector<Text> command = ToThePart();
    command.insert(command.end(), {"-U", "flash:w:" + firmwareFileName});
    if (writeSettingsBack) command.insert(command.end(), {"-U", "eeprom:w:" + kSettingsFile + ":i"});
    return command;
}

std::vector<Text> SettingsReadCommand() {
    std::vector<Text> command = ToThePart();
    command.insert(command.end(), {"-U", "hfuse:r:" + kHighFuseFile + ":r", "-U", "lock:r:" + kLockFile + ":r", "-U",
                                   "eeprom:r:" + kEepromFile + ":r"});
    return command;
}

}  // namespace zemt
