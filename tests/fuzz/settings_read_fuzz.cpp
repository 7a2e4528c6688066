// Any bytes as avrdude's readings of the high fuse, the lock byte and the
// EEPROM (the first two bytes give the first two files' lengths, the rest is
// cut after them): the decision follows the fuse and lock bits alone, the
// EEPROM read is the file padded with erased bytes wherever the read is
// valid, and the hex handed for the check means exactly its bytes that are
// not 0xFF.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firmware_meaning.h"
#include "settings/device_settings.h"

namespace {

using namespace zemt;
using Kind = SettingsReading::Kind;

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t fuseLength = data[0] % 4, lockLength = data[1] % 4;
    std::string_view rest = input.substr(2);
    const std::string_view fuse = rest.substr(0, fuseLength);
    rest.remove_prefix(fuse.size());
    const std::string_view lock = rest.substr(0, lockLength);
    rest.remove_prefix(lock.size());
    const SettingsReading reading = ReadSettings(fuse, lock, rest);

    const bool wellFormed = fuse.size() == 1 && lock.size() == 1 && rest.size() <= kEepromBytes;
    Check((reading.kind == Kind::Unreadable) == !wellFormed);
    Check((reading.kind == Kind::Unreadable) == !reading.problem.empty());
    if (!wellFormed) return 0;
    const uint8_t highFuse = static_cast<uint8_t>(fuse[0]), lockByte = static_cast<uint8_t>(lock[0]);
    Check((reading.kind == Kind::KeptByTheChip) == ((highFuse & kEesaveBit) == 0));
    Check((reading.kind == Kind::Locked) == ((highFuse & kEesaveBit) != 0 && (lockByte & kReadLockBits) == 0));
    Check(reading.highFuse == highFuse);
    Check(WithEesaveProgrammed(highFuse) == (highFuse & ~kEesaveBit));
    if ((lockByte & kReadLockBits) == 0) {
        Check(reading.eeprom.empty());
        return 0;
    }
    Check(reading.eeprom.size() == kEepromBytes);
    for (size_t k = 0; k < kEepromBytes; ++k)
        Check(reading.eeprom[k] == (k < rest.size() ? static_cast<uint8_t>(rest[k]) : 0xFF));
    if (reading.kind != Kind::KeptByTheChip)
        Check((reading.kind == Kind::Blank) == (KeptByteCount(reading.eeprom) == 0));
    const auto meaning = reference::IntelHex(SettingsHexForm(reading.eeprom));
    Check(meaning.has_value() && meaning->size() <= kEepromBytes);
    for (size_t k = 0; k < kEepromBytes; ++k) {
        const int meant = k < meaning->size() ? (*meaning)[k] : -1;
        Check(meant == (reading.eeprom[k] == 0xFF ? -1 : reading.eeprom[k]));
    }
    return 0;
}
