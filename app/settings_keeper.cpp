/*
 * Decides from avrdude's reading of the high fuse, lock byte and EEPROM whether the flash run
 * writes the EEPROM back. Decide reads the three files, refuses the update if they give no usable
 * reading, lets ToWriteBack choose the bytes and puts them into the same folder for avrdude. The
 * window's copy carries those bytes from one update to the next. UpdateEnded needs the plan Decide
 * returned, once the flash run is over.
 */
#include "app/settings_keeper.h"

#include <string>

#include "common/sha256.h"
#include "run/avrdude_command.h"
#include "run/failure_advice.h"

namespace zemt {

const Text kLockedSettingsLine =
    "The device is locked, so its settings cannot be read: this update resets them to the firmware's defaults.";
const Text kChipKeepsSettingsLine = "The device keeps its settings itself through the update (its EESAVE fuse is set).";

namespace {

Text Bytes(size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// avrdude's three files, each bounded: a longer one shows as longer.
SettingsReading ReadFrom(const HandoverFolder& folder) {
    const auto highFuse = folder.Read(kHighFuseFile, 1), lock = folder.Read(kLockFile, 1),
               eeprom = folder.Read(kEepromFile, kEepromBytes);
    if (!highFuse || !lock || !eeprom) {
        SettingsReading missing;
        // The first missing file in this order is named: with lock and EEPROM both missing, the
        // text says "lock byte".
        missing.problem = "avrdude left no reading of the " + Text(!highFuse ? "high fuse"
                                                                   : !lock   ? "lock byte"
                                                                             : "EEPROM");
        return missing;
    }
    return ReadSettings(*highFuse, *lock, *eeprom);
}

}  // namespace

std::optional<EepromBytes> SettingsKeeper::ToWriteBack(const SettingsReading& reading, StatusLog& memo) {
    using Kind = SettingsReading::Kind;
    // This case and the locked one return before the window's copy is looked at, so the copy stays
    // as it was.
    if (reading.kind == Kind::KeptByTheChip) {
        memo.AppendLine(kChipKeepsSettingsLine);
        return std::nullopt;
    }
    if (reading.kind == Kind::Locked) {
        memo.AppendLine(kLockedSettingsLine);
        return std::nullopt;
    }
    // Blank, or holding part of the copy only: what an update that failed
    // after the erase left. Any other device keeps its own.
    if (windowCopy_ && CopyFits(reading.eeprom, *windowCopy_) && reading.eeprom != *windowCopy_) {
        memo.AppendLine("The device's settings were lost by the update that failed: the updater writes back the " +
                        Bytes(KeptByteCount(*windowCopy_)) + " it kept of them.");
        // The copy is not cleared here: if this update fails too, the next one can still offer it.
        return windowCopy_;
    }
    // Tested after the copy, or a device blanked by a failed update would never get its settings
    // back.
    if (reading.kind == Kind::Blank) return std::nullopt;
    // Stored before the flash run, so it outlives a failure after the erase; an earlier copy is
    // replaced.
    windowCopy_ = reading.eeprom;
    memo.AppendLine("The device's settings (" + Bytes(KeptByteCount(reading.eeprom)) +
                    ") are kept, and written back after the firmware.");
    return reading.eeprom;
}

std::optional<SettingsKeeper::Plan> SettingsKeeper::Decide(HandoverFolder& folder,
                                                           std::chrono::system_clock::time_point started,
                                                           SupportLog& supportLog, HostSystem host, StatusLog& memo,
                                                           Refusal& refusal) {
    const SettingsReading reading = ReadFrom(folder);
    if (reading.kind == SettingsReading::Kind::Unreadable) {
        refusal = {"The updater could not read what avrdude read of the device: " + reading.problem + ".",
                   NextStep(FailureCause::Unknown, host)};
        return std::nullopt;
    }
    const auto settings = ToWriteBack(reading, memo);
    // An empty plan lets the update go on without a write-back; nullopt would refuse it.
    if (!settings) return Plan{};
    const Text hex = SettingsHexForm(*settings);
    HandoverFailure failure;
    if (!folder.Put(kSettingsFile, hex, failure)) {
        refusal = {"The updater could not prepare the device's settings for avrdude: " + failure.reason + ".",
                   HandoverFailedStep(failure.kind, host)};
        return std::nullopt;
    }
    Plan plan{.writeBack = true, .copy = {}};
    // The support copy is optional: without it the write-back still goes ahead and plan.copy stays
    // empty.
    if (const auto copy = supportLog.KeepSettings(started, hex)) {
        plan.copy = *copy + " (Intel HEX, SHA-256 " + Sha256Hex(hex) + ")";
        memo.AppendLine("A copy of them is kept in " + *copy + ".");
    }
    return plan;
}

void SettingsKeeper::UpdateEnded(const Plan& plan, bool done) {
    // Both are needed: a successful update that wrote nothing back, as on a locked device, leaves
    // the copy held.
    if (plan.writeBack && done) windowCopy_.reset();
}

}  // namespace zemt
