/*
 * Turns the files of avrdude's settings read into a plan for the coming runs or a refusal, and
 * carries one fuse change, eesaveLeft_, from one update to the next. Decide first checks whether
 * the high fuse is still as an earlier update left it, then chooses by the kind of reading. Where
 * the EEPROM is to be verified after the flash, it writes the bytes back into the same folder and
 * tries to keep a copy for support.
 */
#include "update/settings_keeper.h"

#include <string>

#include "common/sha256.h"
#include "run/failure_advice.h"

namespace zemt {

namespace {

Text Bytes(size_t count) {
    return count == 1 ? Say(Message::OneByte) : Say(Message::Bytes, {{"count", std::to_string(count)}});
}

// avrdude's three files, each bounded: a longer one shows as longer.
SettingsReading ReadFrom(const HandoverFolder& folder) {
    const auto read = [&folder](const PartMemory& memory) { return folder.Read(Text(memory.file), memory.bytes); };
    const auto highFuse = read(kHighFuse), lock = read(kLockByte), eeprom = read(kEeprom);
    // The first missing file, in the order fuse, lock byte, EEPROM, names the problem. Only the
    // problem is set; Decide shows it because the kind's default counts as unreadable.
    if (!highFuse || !lock || !eeprom) {
        SettingsReading missing;
        missing.problem = Say(!highFuse ? Message::NoHighFuseReading
                              : !lock   ? Message::NoLockByteReading
                                        : Message::NoEepromReading);
        return missing;
    }
    return ReadSettings(*highFuse, *lock, *eeprom);
}

bool HoldsSettings(const SettingsReading& reading) {
    return !reading.eeprom.empty() && KeptByteCount(reading.eeprom) > 0;
}

// The record of what the device held, beside the support logs; said where it is, or why there is none.
Text KeepCopy(const Text& hex, std::chrono::system_clock::time_point started, SupportLog& supportLog, StatusLog& memo) {
    // A copy that cannot be kept does not stop the update: the returned record is then empty, and
    // a line is said only if there is a problem to name.
    const SupportLog::ReadCopy copy = supportLog.KeepReadCopy(kSettingsCopyName, started, hex);
    if (!copy.path.empty()) {
        memo.AppendLine(Say(Message::SettingsCopyKept, {{"path", copy.path}}));
        return Say(Message::LogSettingsCopyRecord, {{"path", copy.path}, {"sha", Sha256Hex(hex)}});
    }
    if (!copy.problem.empty()) memo.AppendLine(Say(Message::SettingsCopyNotKept, {{"problem", copy.problem}}));
    return {};
}

}  // namespace

SettingsKeeper::Decision SettingsKeeper::Decide(HandoverFolder& folder, std::chrono::system_clock::time_point started,
                                                SupportLog& supportLog, HostSystem host, StatusLog& memo) {
    using Kind = SettingsReading::Kind;
    const SettingsReading reading = ReadFrom(folder);
    if (reading.kind == Kind::Unreadable)
        return Refusal{Say(Message::SettingsUnreadable, {{"problem", reading.problem}}),
                       NextStep(FailureCause::Unknown, host), RunVerdict::StepSays::Itself};
    // Only a fuse that reads exactly as this window left it is put back:
    // any other is another device's, or changed since, and stays as found.
    const bool leftByThisWindow =
        eesaveLeft_ && reading.kind == Kind::KeptByTheChip && reading.highFuse == eesaveLeft_->to;
    // From here on a held change is one this reading confirmed. An unreadable device has already
    // returned above, so a failed reading does not lose the change.
    if (!leftByThisWindow) eesaveLeft_.reset();
    Plan plan;
    switch (reading.kind) {
        case Kind::KeptByTheChip:
            if (!leftByThisWindow) {
                memo.AppendLine(Say(Message::ChipKeepsSettings));
                return plan;
            }
            memo.AppendLine(Say(Message::EesaveStillSet));
            // The fuse is already programmed, so no fuse run is planned. The value to put back
            // comes from the remembered change, as the present reading no longer shows the
            // original.
            plan.after = {.verifySettings = HoldsSettings(reading), .fuseBack = eesaveLeft_->Back()};
            break;
        case Kind::Locked: memo.AppendLine(Say(Message::LockedSettings)); return plan;
        case Kind::Blank: return plan;
        case Kind::ToKeep: {
            const FuseChange eesave{reading.highFuse, WithEesaveProgrammed(reading.highFuse)};
            memo.AppendLine(Say(Message::SettingsStay, {{"count", Bytes(KeptByteCount(reading.eeprom))}}));
            plan.eesaveFirst = eesave;
            plan.after = {.verifySettings = true, .fuseBack = eesave.Back()};
            break;
        }
        case Kind::Unreadable: break;
    }
    // Also taken when this window's fuse is still set but the EEPROM holds nothing to keep: the
    // fuse is put back, with no check and no copy.
    if (!plan.after.verifySettings) return plan;
    // What avrdude checks the EEPROM against: the bytes read and checked here.
    const Text hex = SettingsHexForm(reading.eeprom);
    HandoverFailure failure;
    // Written before any fuse or flash run of this update, so a failure here can still say that
    // nothing was written.
    if (!folder.Put(kSettingsFile, hex, failure))
        return Refusal{Say(Message::SettingsCheckNotPrepared, {{"reason", failure.reason}}),
                       HandoverFailedStep(failure.kind, host), RunVerdict::StepSays::NothingWasWritten};
    plan.copyRecord = KeepCopy(hex, started, supportLog, memo);
    return plan;
}

}  // namespace zemt
