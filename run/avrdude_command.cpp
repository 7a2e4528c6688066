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

std::vector<Text> UpdateCommand(const Text& firmwareFileName) {
    // "usbasp" in lower case: avrdude 7.3 refuses "USBasp" as ambiguous.
    return {kAvrdudeProgram, "-v", "-p", "m2560", "-c", "usbasp", "-P", "usb", "-U", "flash:w:" + firmwareFileName};
}

}  // namespace zemt
