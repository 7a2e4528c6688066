/*
 * Builds the argument vectors for avrdude as plain data and starts nothing itself. Each public
 * builder takes the shared connection arguments from ToThePart and appends its -U operations,
 * which avrdude carries out in the order given. UpdateCommand inserts the file name unchecked, so
 * a name must be settled by HandedFileName beforehand.
 */
#include "run/avrdude_command.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "device/zemt_riro.h"

namespace zemt {

const Text kAvrdudeProgram = "avrdude";
const Text kPlainHandedName = "firmware.zemt";

Text HandedFileName(const Text& firmwareFileName) {
    constexpr size_t kLongest = 100;
    // Printable ASCII, less what a Windows file name cannot hold and the
    // colon that avrdude splits its -U argument at.
    const auto plain = [](char c) {
        // Bytes above 0x7E fail whether char is signed (below ' ') or unsigned (above '~'), so
        // UTF-8 letters are refused.
        return c >= ' ' && c <= '~' && std::string_view(":\\/\"*?<>|").find(c) == std::string_view::npos;
    };
    // The empty test must come first: it guards the reads of the first character.
    const bool spelt = !firmwareFileName.empty() && firmwareFileName.size() <= kLongest && firmwareFileName[0] != '-' &&
                       firmwareFileName[0] != ' ' &&
                       std::all_of(firmwareFileName.begin(), firmwareFileName.end(), plain);
    return spelt ? firmwareFileName : kPlainHandedName;
}

const Text kSettingsFile = "settings.hex";

namespace {

std::vector<Text> ToThePart() {
    return {kAvrdudeProgram,
            "-v",
            "-p",
            Text(kRiroPart.avrdudeName),
            "-c",
            Text(kRiroProgrammer.avrdudeName),
            "-P",
            Text(kRiroProgrammer.avrdudePort)};
}

// A byte as avrdude's immediate mode reads it in every version: "0xD8".
Text Hex(uint8_t value) {
    // Room for "0x", two digits and the terminating null; a uint8_t never needs more.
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
    // No format follows the name, so avrdude detects it from the file.
    command.insert(command.end(), {"-U", "flash:w:" + firmwareFileName});
    if (after.verifySettings) command.insert(command.end(), {"-U", "eeprom:v:" + kSettingsFile + ":i"});
    // Last, so that a failed flash or settings check stops avrdude before the fuse changes.
    if (after.fuseBack) AddFuseChange(command, *after.fuseBack);
    return command;
}

std::vector<Text> FuseCommand(const FuseChange& change) {
    std::vector<Text> command = ToThePart();
    AddFuseChange(command, change);
    return command;
}

std::vector<Text> ReadFirstCommand(std::span<const PartMemory> memories) {
    std::vector<Text> command = ToThePart();
    // The first "r" reads the memory, the last asks for raw binary.
    for (const PartMemory& memory : memories)
        command.insert(command.end(), {"-U", Text(memory.avrdudeName) + ":r:" + Text(memory.file) + ":r"});
    return command;
}

}  // namespace zemt
