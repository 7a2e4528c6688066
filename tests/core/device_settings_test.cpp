// The settings read before an update: what avrdude's files say, and the
// bytes avrdude checks them against after the flash.
#include <gtest/gtest.h>

#include <string>

#include "firmware_meaning.h"
#include "settings/device_settings.h"

namespace zemt {
namespace {

using Kind = SettingsReading::Kind;

std::string Byte(uint8_t value) { return std::string(1, static_cast<char>(value)); }

EepromBytes Erased() { return EepromBytes(kEepromBytes, 0xFF); }

// 256 bytes of settings at the start and a serial number at the end, as a device keeps them.
EepromBytes Settings() {
    EepromBytes eeprom = Erased();
    for (size_t k = 0; k < 256; ++k) eeprom[k] = static_cast<uint8_t>((k * 37 + 11) & 0x7F);
    const std::string serial = "ZR-00042";
    std::copy(serial.begin(), serial.end(), eeprom.begin() + 0xFF0);
    return eeprom;
}

std::string AsFile(const EepromBytes& eeprom) { return std::string(eeprom.begin(), eeprom.end()); }

TEST(ReadSettings, DecidesFromTheFuseTheLockAndTheBytes) {
    const std::string settings = AsFile(Settings());
    const std::string blank = AsFile(Erased());
    struct Case {
        const char* name;
        uint8_t highFuse, lock;
        std::string eeprom;
        Kind kind;
    } cases[] = {
        {"as boards ship (D8): EESAVE to be set", 0xD8, 0xFF, settings, Kind::ToKeep},
        {"the part's default (99)", 0x99, 0xFF, settings, Kind::ToKeep},
        {"EESAVE programmed (D0): the chip keeps them", 0xD0, 0xFF, settings, Kind::KeptByTheChip},
        {"EESAVE programmed on a locked part", 0xD0, 0xFC, settings, Kind::KeptByTheChip},
        {"reads disabled (LB1 and LB2)", 0xD8, 0xFC, std::string(kEepromBytes, '\0'), Kind::Locked},
        {"only further writes disabled (LB1)", 0xD8, 0xFE, settings, Kind::ToKeep},
        {"only LB2 programmed", 0xD8, 0xFD, settings, Kind::ToKeep},
        {"all 0xFF", 0xD8, 0xFF, blank, Kind::Blank},
        {"an avrdude that leaves the erased end out", 0xD8, 0xFF, settings.substr(0, 0xFF8), Kind::ToKeep},
        {"an empty reading", 0xD8, 0xFF, "", Kind::Blank},
    };
    for (const Case& c : cases) {
        const SettingsReading reading = ReadSettings(Byte(c.highFuse), Byte(c.lock), c.eeprom);
        EXPECT_EQ(reading.kind, c.kind) << c.name;
        EXPECT_EQ(reading.highFuse, c.highFuse) << c.name;
        // Wherever the read is valid, the EEPROM as read; on a locked part, none.
        const bool readLocked = (c.lock & kReadLockBits) == 0;
        EXPECT_EQ(reading.eeprom, readLocked ? EepromBytes() : c.kind == Kind::Blank ? Erased() : Settings()) << c.name;
    }
    // A single byte anywhere is settings, the last one too.
    for (const size_t at : {size_t{0}, kEepromBytes - 1}) {
        EepromBytes one = Erased();
        one[at] = 0x00;
        const SettingsReading reading = ReadSettings(Byte(0xD8), Byte(0xFF), AsFile(one));
        EXPECT_EQ(reading.kind, Kind::ToKeep) << at;
        EXPECT_EQ(reading.eeprom, one) << at;
        EXPECT_EQ(KeptByteCount(one), 1u) << at;
    }
    EXPECT_EQ(WithEesaveProgrammed(0xD8), 0xD0);
    EXPECT_EQ(WithEesaveProgrammed(0x99), 0x91);
    EXPECT_EQ(WithEesaveProgrammed(0xD0), 0xD0);
}

TEST(ReadSettings, FilesThatAvrdudeDoesNotWriteSoAreUnreadable) {
    const std::string settings = AsFile(Settings());
    struct Case {
        std::string highFuse, lock, eeprom, problem;
    } cases[] = {
        {"", Byte(0xFF), settings, "avrdude's reading of the high fuse holds 0 bytes, not 1"},
        {"\xD8\xD8", Byte(0xFF), settings, "avrdude's reading of the high fuse holds 2 bytes, not 1"},
        {Byte(0xD8), "", settings, "avrdude's reading of the lock byte holds 0 bytes, not 1"},
        {Byte(0xD8), Byte(0xFF), settings + "x",
         "avrdude's reading of the EEPROM holds 4097 bytes, more than the 4096 it has"},
    };
    for (const Case& c : cases) {
        const SettingsReading reading = ReadSettings(c.highFuse, c.lock, c.eeprom);
        EXPECT_EQ(reading.kind, Kind::Unreadable) << c.problem;
        EXPECT_EQ(reading.problem, c.problem);
        EXPECT_TRUE(reading.eeprom.empty()) << c.problem;
    }
}

// The hex handed for the check means exactly the bytes that are not 0xFF:
// none of the settings is left out, and no erased byte is read for it.
TEST(SettingsHexForm, HoldsExactlyTheBytesThatAreNotErased) {
    EepromBytes scattered = Erased();
    scattered[0] = 0x00;
    scattered[17] = 0xFE;
    scattered[kEepromBytes - 1] = 0x42;
    for (const EepromBytes& eeprom : {Settings(), scattered, Erased()}) {
        const auto meaning = reference::IntelHex(SettingsHexForm(eeprom));
        ASSERT_TRUE(meaning.has_value());
        size_t meant = 0;
        for (size_t k = 0; k < kEepromBytes; ++k) {
            const int byte = k < meaning->size() ? (*meaning)[k] : -1;
            EXPECT_EQ(byte, eeprom[k] == 0xFF ? -1 : eeprom[k]) << "at " << k;
            meant += byte >= 0;
        }
        EXPECT_EQ(meant, KeptByteCount(eeprom));
        EXPECT_LE(meaning->size(), kEepromBytes);
    }
    EXPECT_EQ(KeptByteCount(Settings()), 264u);
}

}  // namespace
}  // namespace zemt
