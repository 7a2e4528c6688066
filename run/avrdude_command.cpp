#include "run/avrdude_command.h"

#include <algorithm>
#include <cstdio>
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

// A byte as avrdude's immediate mode reads it in every version: "0xD8".
Text Hex(uint8_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "0x%02X", value);
    return digits;
}

void AddFuseChange(std::vector<Text>& command, const FuseChange& change) {
    command.insert(command.end(),
                   {"-U", "hfuse:v:" + Hex(change.from) + ":m", "-U", "hfuse:w:" + Hex(change.to) + ":m"});
}

}  // namespace

std::vector<Text> UpdateCommand(const Text& firmwareFileName, const AfterTheFlash& after) {
    std::vector<Text> command = ToThePart();
    command.insert(command.end(), {"-U", "flash:w:" + firmwareFileName});
    if (after.verifySettings) command.insert(command.end(), {"-U", "eeprom:v:" + kSettingsFile + ":i"});
    if (after.fuseBack) AddFuseChange(command, *after.fuseBack);
    return command;
}

std::vector<Text> FuseCommand(const FuseChange& change) {
    std::vector<Text> command = ToThePart();
    AddFuseChange(command, change);
    return command;
}

std::vector<Text> SettingsReadCommand() {
    std::vector<Text> command = ToThePart();
    command.insert(command.end(), {"-U", "hfuse:r:" + kHighFuseFile + ":r", "-U", "lock:r:" + kLockFile + ":r", "-U",
                                   "eeprom:r:" + kEepromFile + ":r"});
    return command;
}

}  // namespace zemt
