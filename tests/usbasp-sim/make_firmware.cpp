// Writes a generated firmware image as Intel hex: make_firmware FILE BYTES SEED
#include <cstdlib>
#include <fstream>

#include "intel_hex.h"

int main(int argc, char* argv[]) {
    if (argc != 4) return 2;
    std::ofstream(argv[1]) << zemt::testing::IntelHex(
        zemt::testing::FirmwareImage(std::strtoul(argv[2], nullptr, 10), static_cast<uint32_t>(std::atoi(argv[3]))));
    return 0;
}
