#include "settings/device_settings.h"

#include <algorithm>
#include <string>

#include "firmware/intel_hex_form.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr uint8_t kErased = 0xFF;

bool IsOneByte(std::string_view file) { return file.size() == 1; }

SettingsReading Unreadable(Text problem) {
    SettingsReading reading;
    reading.problem = std::move(problem);
    return reading;
}

}  // namespace

SettingsReading ReadSettings(std::string_view highFuse, std::string_view lockByte, std::string_view eeprom) {
    if (!IsOneByte(highFuse))
        return Unreadable(Say(Message::HighFuseReadingSize, {{"count", std::to_string(highFuse.size())}}));
    if (!IsOneByte(lockByte))
        return Unreadable(Say(Message::LockByteReadingSize, {{"count", std::to_string(lockByte.size())}}));
    if (eeprom.size() > kEepromBytes)
        return Unreadable(Say(Message::EepromReadingSize,
                              {{"count", std::to_string(eeprom.size())}, {"eeprom", std::to_string(kEepromBytes)}}));
    SettingsReading reading;
    reading.highFuse = static_cast<uint8_t>(highFuse[0]);
    const bool keptByTheChip = (reading.highFuse & kEesaveBit) == 0;
    const bool readLocked = (static_cast<uint8_t>(lockByte[0]) & kReadLockBits) == 0;
    if (!readLocked) {
        reading.eeprom.assign(kEepromBytes, kErased);
        std::copy(eeprom.begin(), eeprom.end(), reading.eeprom.begin());
    }
    using Kind = SettingsReading::Kind;
    reading.kind = keptByTheChip                        ? Kind::KeptByTheChip
                   : readLocked                         ? Kind::Locked
                   : KeptByteCount(reading.eeprom) == 0 ? Kind::Blank
                                                        : Kind::ToKeep;
    return reading;
}

size_t KeptByteCount(const EepromBytes& eeprom) {
    return static_cast<size_t>(std::count_if(eeprom.begin(), eeprom.end(), [](uint8_t b) { return b != kErased; }));
}

Text SettingsHexForm(const EepromBytes& eeprom) {
    FlashImage kept;
    for (size_t address = 0; address < eeprom.size() && address < kEepromBytes; ++address)
        if (eeprom[address] != kErased) kept.Put(address, &eeprom[address], 1);
    return IntelHexForm(kept);
}

}  // namespace zemt
