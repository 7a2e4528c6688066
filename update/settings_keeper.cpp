#include "update/settings_keeper.h"

#include <string>

#include "common/sha256.h"
#include "run/failure_advice.h"

namespace zemt {

const Text kLockedSettingsLine =
    "The device is locked, so its settings cannot be read: this update resets them to the firmware's defaults.";
const Text kChipKeepsSettingsLine = "The device keeps its settings itself through the update (its EESAVE fuse is set).";
const Text kSettingEesaveLine = "Setting the device's EESAVE fuse, so that the erase keeps its settings ...";
const Text kSettingsSafeLine =
    "The device's settings are safe in it: its EESAVE fuse stays set, so the next update keeps them too.";

namespace {

Text Bytes(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// avrdude's three files, each bounded: a longer one shows as longer.
SettingsReading ReadFrom(const HandoverFolder& folder) {
    const auto highFuse = folder.Read(kHighFuseFile, 1), lock = folder.Read(kLockFile, 1),
               eeprom = folder.Read(kEepromFile, kEepromBytes);
    if (!highFuse || !lock || !eeprom) {
        SettingsReading missing;
        missing.problem = "avrdude left no reading of the " + Text(!highFuse ? "high fuse"
                                                                   : !lock   ? "lock byte"
                                                                             : "EEPROM");
        return missing;
    }
    return ReadSettings(*highFuse, *lock, *eeprom);
}

bool HoldsSettings(const SettingsReading& reading) {
    return !reading.eeprom.empty() && KeptByteCount(reading.eeprom) > 0;
}

// The record of what the device held, beside the support logs; said where it is, or why there is none.
Text KeepCopy(const Text& hex, std::chrono::system_clock::time_point started, SupportLog& supportLog, StatusLog& memo) {
    const SupportLog::SettingsCopy copy = supportLog.KeepSettings(started, hex);
    if (!copy.path.empty()) {
        memo.AppendLine("A copy of them is kept in " + copy.path + ".");
        return copy.path + " (Intel HEX, SHA-256 " + Sha256Hex(hex) + ")";
    }
    if (!copy.problem.empty())
        memo.AppendLine("No copy of them could be kept for support: " + copy.problem +
                        ". They stay in the device all the same.");
    return {};
}

}  // namespace

SettingsKeeper::Decision SettingsKeeper::Decide(HandoverFolder& folder, std::chrono::system_clock::time_point started,
                                                SupportLog& supportLog, HostSystem host, StatusLog& memo) {
    using Kind = SettingsReading::Kind;
    const SettingsReading reading = ReadFrom(folder);
    if (reading.kind == Kind::Unreadable)
        return Refusal{"The updater could not read what avrdude read of the device: " + reading.problem + ".",
                       NextStep(FailureCause::Unknown, host)};
    // Only a fuse that reads exactly as this window left it is put back:
    // any other is another device's, or changed since, and stays as found.
    const bool leftByThisWindow =
        eesaveLeft_ && reading.kind == Kind::KeptByTheChip && reading.highFuse == eesaveLeft_->to;
    if (!leftByThisWindow) eesaveLeft_.reset();
    Plan plan;
    switch (reading.kind) {
        case Kind::KeptByTheChip:
            if (!leftByThisWindow) {
                memo.AppendLine(kChipKeepsSettingsLine);
                return plan;
            }
            memo.AppendLine(
                "The device keeps its settings through the update: its EESAVE fuse is still set by the update that "
                "failed, and is put back as it was after the firmware.");
            plan.after = {.verifySettings = HoldsSettings(reading), .fuseBack = eesaveLeft_->Back()};
            break;
        case Kind::Locked: memo.AppendLine(kLockedSettingsLine); return plan;
        case Kind::Blank: return plan;
        case Kind::ToKeep: {
            const FuseChange eesave{reading.highFuse, WithEesaveProgrammed(reading.highFuse)};
            memo.AppendLine("The device's settings (" + Bytes(KeptByteCount(reading.eeprom)) +
                            ") stay in it: its EESAVE fuse is set before the erase, and put back as it was after the "
                            "firmware.");
            plan.eesaveFirst = eesave;
            plan.after = {.verifySettings = true, .fuseBack = eesave.Back()};
            break;
        }
        case Kind::Unreadable: break;
    }
    if (!plan.after.verifySettings) return plan;
    // What avrdude checks the EEPROM against: the bytes read and checked here.
    const Text hex = SettingsHexForm(reading.eeprom);
    HandoverFailure failure;
    if (!folder.Put(kSettingsFile, hex, failure))
        return Refusal{"The updater could not prepare the check of the device's settings: " + failure.reason + ".",
                       HandoverFailedStep(failure.kind, host)};
    plan.copy = KeepCopy(hex, started, supportLog, memo);
    return plan;
}

}  // namespace zemt
