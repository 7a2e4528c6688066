#include "run/avrdude_command.h"

namespace zemt {

const Text kAvrdudeProgram = "avrdude";

std::vector<Text> UpdateCommand(const Text& firmwareFileName) {
    // "usbasp" in lower case: avrdude 7.3 refuses "USBasp" as ambiguous.
    return {kAvrdudeProgram, "-v", "-p", "m2560", "-c", "usbasp", "-P", "usb",
            "-U", "flash:w:" + firmwareFileName};
}

}  // namespace zemt
