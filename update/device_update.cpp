/*
 * Takes a chosen firmware file to a flashed device in two calls: Prepare checks the file and
 * writes its image into a folder, and Run then starts avrdude in that folder up to three times.
 * The first run leaves the device's settings there, and the SettingsKeeper turns them into a plan
 * that says whether a fuse run is needed and what the flash run does afterwards. Each step returns
 * early on failure, so a later run starts only after the earlier ones succeeded.
 */
#include "update/device_update.h"

#include <chrono>
#include <utility>
#include <variant>

#include "common/sha256.h"
#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"
#include "run/avrdude_command.h"
#include "run/failure_advice.h"
#include "run/run_and_capture.h"
#include "run/run_verdict.h"

namespace zemt {

namespace {

// The reason goes both to the window and into the support record; the next step is only shown.
struct Refused {
    Text reason;
    Text nextStep;
};

// The file read once into the image it means, or why it must not reach
// avrdude; its facts go into the run's record either way.
std::variant<FirmwareFile, Refused> ReadChecked(const Text& fileName, const UpdateServices& services,
                                                FirmwareFacts& firmware) {
    if (fileName.empty()) return Refused{Say(Message::NoFileChosen), Say(Message::NothingWritten)};
    if (!services.fileProbe.IsRegularFile(fileName))
        return Refused{Say(Message::FileGone, {{"file", fileName}}), Say(Message::NothingWritten)};
    Text file;
    // Asking for one byte over the limit makes a file that is too large come back longer than
    // kLargestImageFile, so it can be told from one that just fits.
    if (!services.fileProbe.ReadAtMost(fileName, kLargestImageFile + 1, file))
        return Refused{Say(Message::FileUnreadable, {{"file", fileName}}), Say(Message::AskForTheFile)};
    // Filled in before the content is judged, so a file refused for what it holds still has its
    // path, size and hash in the record. The refusals above leave these facts untouched.
    firmware.path = services.workingFolder.FullPath(fileName);
    firmware.size = file.size();
    firmware.sha256 = Sha256Hex(file);
    FirmwareFile read = ReadFirmwareFile(file);
    if (!read.Good()) return Refused{RefusalReason(fileName, read), Say(Message::AskForTheFile)};
    return read;
}

}  // namespace

// The image avrdude is handed, in the one form every avrdude reads alike,
// in a folder of the update's own: the bytes checked are the bytes flashed,
// whatever happens to the file meanwhile.
std::unique_ptr<PreparedImage> DeviceUpdate::Prepare(const Text& fileName, const UpdateWindow& window,
                                                     const RecordedStatusLog& memo) const {
    auto prepared = std::make_unique<PreparedImage>();
    prepared->handedName = HandedFileName(fileName);
    FirmwareFacts& firmware = prepared->firmware;
    auto checked = ReadChecked(fileName, services_, firmware);
    Refused refused;
    if (const auto* read = std::get_if<FirmwareFile>(&checked)) {
        // The image is written out anew, so its size and hash can differ from the chosen file's;
        // the record carries both pairs.
        const Text handed = IntelHexForm(read->image);
        firmware.handedName = prepared->handedName;
        firmware.handedSize = handed.size();
        firmware.handedSha256 = Sha256Hex(handed);
        HandoverFailure failure;
        prepared->handover = services_.handoverFolders.Make(prepared->handedName, handed, failure);
        // The only way out with a result. A null handover falls through with its failure and
        // shares the reporting below with a refused file.
        if (prepared->handover) return prepared;
        refused = {Say(Message::HandoverFailed, {{"reason", failure.reason}}),
                   HandoverFailedStep(failure.kind, services_.host)};
    } else {
        refused = std::get<Refused>(std::move(checked));
    }
    RunVerdict(window.controls.statusLog, window.controls.bar, services_.host)
        .ShowFailure(refused.reason, refused.nextStep, RunVerdict::StepSays::NothingWasWritten);
    // No avrdude has run, so the record gets the command the flash would have used. Its second
    // argument is empty because the device has not been read and there is no plan yet.
    KeepNotStarted(services_.supportLog, UpdateCommand(prepared->handedName, {}), refused.reason, firmware,
                   memo.Lines(), window.programmer.line);
    return nullptr;
}

bool DeviceUpdate::Run(PreparedImage& prepared, const UpdateWindow& window, RecordedStatusLog& memo) {
    // Cleared here because this object, with its SettingsKeeper, serves more than one update.
    computerSlept_ = false;
    // The hold lasts until this function returns, so it spans all the runs. The flag lets the
    // callback add its line once per update, however often the computer sleeps.
    const auto awake = services_.keepAwake.Hold(Say(Message::KeptAwakeReason), [this, &memo] {
        if (computerSlept_) return;
        computerSlept_ = true;
        memo.AppendLine(Say(Message::ComputerSlept));
    });
    return RunsInOrder(prepared, window, memo);
}

// avrdude reads the device's settings, which decide how the update keeps
// them; nothing is written before that read has succeeded. Settings to keep
// get EESAVE programmed in a run of its own, before the flash run's erase.
bool DeviceUpdate::RunsInOrder(PreparedImage& prepared, const UpdateWindow& window, RecordedStatusLog& memo) {
    const auto started = std::chrono::system_clock::now();
    // The name to echo and the settings copy are empty: this run does not flash the image, and no
    // copy has been kept yet.
    if (!RunAvrdude(ReadFirstCommand(kSettingsMemories), prepared, {}, window, memo, RunPurpose::ReadFirst(), {}))
        return false;  // its verdict says that nothing was written
    const auto decision = settings_.Decide(*prepared.handover, started, services_.supportLog, services_.host, memo);
    if (const auto* refusal = std::get_if<SettingsKeeper::Refusal>(&decision)) {
        // The read itself succeeded, so no failed run has explained this stop; the refusal gets a
        // verdict of its own.
        RunVerdict verdict(memo, window.controls.bar, services_.host);
        verdict.BeforeAnyWrite();
        verdict.ShowFailure(refusal->reason, refusal->nextStep, refusal->says);
        return false;
    }
    const auto& plan = std::get<SettingsKeeper::Plan>(decision);
    if (plan.eesaveFirst) {
        memo.AppendLine(Say(Message::SettingEesave));
        // Told before the run, not after it: a fuse run that fails may still have changed the
        // fuse, and the next update can put it back only if the change is remembered.
        settings_.FuseRunStarting(*plan.eesaveFirst);
        if (!RunAvrdude(FuseCommand(*plan.eesaveFirst), prepared, {}, window, memo, RunPurpose::FuseWrite(),
                        plan.copyRecord))
            return false;  // its verdict says that nothing was written
    }
    // The same plan.after goes into the command and the purpose, so that what avrdude is told to
    // do and how the run is judged stay in step.
    const bool done = RunAvrdude(UpdateCommand(prepared.handedName, plan.after), prepared, prepared.handedName, window,
                                 memo, RunPurpose::Flash(plan.after), plan.copyRecord);
    settings_.FlashEnded(plan, done);
    // After a failure the keeper still holds a change that this update began, or that it found
    // left by an earlier one. With a blank EEPROM it holds none, and the line is not said.
    if (!done && settings_.HoldsEesave()) memo.AppendLine(Say(Message::SettingsSafe));
    return done;
}

bool DeviceUpdate::RunAvrdude(const std::vector<Text>& command, const PreparedImage& prepared, const Text& echoedName,
                              const UpdateWindow& window, RecordedStatusLog& memo, const RunPurpose& purpose,
                              const Text& settingsCopy) {
    // The status lines and the sleep flag are passed by address, so what is added while avrdude
    // runs can still be seen at the end. The working folder is the handed-over one, where the
    // image and the settings files lie.
    return RunAndCapture(command, {}, window.controls, Text(),
                         RunServices{.launcher = services_.launcher,
                                     .pump = window.pump,
                                     .wait = window.wait,
                                     .host = services_.host,
                                     .supportLog = services_.supportLog,
                                     .programmer = window.programmer,
                                     .firmware = prepared.firmware,
                                     .statusLines = &memo.Lines(),
                                     .workingFolder = prepared.handover->Path(),
                                     .echoedName = echoedName,
                                     .now = services_.clock,
                                     .stop = &window.stop,
                                     .purpose = purpose,
                                     .settingsCopy = settingsCopy,
                                     .computerSlept = &computerSlept_});
}

}  // namespace zemt
