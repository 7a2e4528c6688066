#pragma once
// The verdict of one run: "Done!" or "Firmware update: Faild!" followed by
// the reason, each at most once per run.
#include <string_view>

#include "ports/front_end_ports.h"
#include "common/text.h"
#include "ports/platform_ports.h"
#include "programmer/programmer_watch.h"
#include "run/failure_advice.h"

namespace zemt {

extern const Text kFailedLine;  // "Firmware update: Faild!"
extern const Text kDoneLine;    // "Done!"

// What a run of avrdude is for: its stage lines and its verdict follow it.
enum class RunPurpose {
    Update,              // the flash written and verified
    UpdateWithSettings,  // that, then the device's kept settings written back and verified
    ReadSettings,        // the high fuse, the lock byte and the EEPROM read; nothing written
};

// A write-back that failed after a verified flash: the firmware is in, the
// settings are not.
extern const Text kSettingsNotWrittenStep;
Text SettingsNotWrittenReason(const Text& avrdudeSaid);

// What the tool's output said that the verdict rests on, gathered line by
// line as the output arrives.
struct ToolReport {
    // The tool's own error message: the first line that does not begin with
    // a blank and holds the word "error" in any letter case, without progress
    // marks glued in front of it; empty if none.
    Text firstErrorLine;
    // The first cause of failure that a line not beginning with a blank
    // names. Once known, a failure has been seen, whatever the tool prints
    // after it.
    FailureCause cause = FailureCause::Unknown;
    // The size of the flash reported as verified ("N bytes of flash
    // verified", also behind a progress bar on the same line); -1 if none.
    long verifiedBytes = -1;
    // The same for the EEPROM ("N bytes of eeprom verified"), read only in a
    // run that writes the settings back.
    long eepromVerifiedBytes = -1;
    // The name of the file avrdude was handed, which it echoes: a count in it
    // ("fw 20480 bytes of flash verified.zemt") is no report of avrdude's.
    Text echoedName;
    // avrdude's last words: its last line that is not blank, not its
    // farewell and not a safemode note, without progress marks; set when the
    // output has ended. The reason of a failure that names no error.
    Text lastWords;

    void Read(std::string_view line, bool settingsWrittenBack = false);
};

// A verdict is made once per run. Making it takes the bar out of the failure
// colour that the previous run may have left.
class RunVerdict {
public:
    // programmer: what the programmer watch knows as the run goes, for a more
    // precise next step.
    RunVerdict(StatusLog& statusLog, ProgressBar& bar, HostSystem host,
               const ProgrammerReading& programmer = kNoProgrammerReading);

    // The tool's output reported a failure while the run goes on.
    void ToolReportedFailure(const ToolReport& report);
    // The run is over. "Done!" needs both a clean exit and the tool's report
    // of a verified flash of more than 0 bytes, and of verified settings
    // where they were written back; it fills the bar. A run that only reads
    // says nothing when it succeeded: what it read decides what follows.
    void RunEnded(const ToolReport& report, const ExitStatus& status, RunPurpose purpose = RunPurpose::Update);
    // The failure line, the reason and the next step, unless a failure was
    // shown already. The bar keeps its place, in the failure colour.
    void ShowFailure(const Text& reason, const Text& nextStep);
    bool FailureShown() const { return failureShown_; }
    // A run before anything was written (the settings' read): a failure
    // says so after its next step, unless the step says it already.
    void BeforeAnyWrite() { beforeAnyWrite_ = true; }

private:
    StatusLog& statusLog_;
    ProgressBar& bar_;
    HostSystem host_;
    const ProgrammerReading& programmer_;
    bool failureShown_ = false;
    bool beforeAnyWrite_ = false;
};

// Whether a line of avrdude's is one that its last words pass over.
bool IsFarewellOrNote(std::string_view line);

// Why a run failed, in words, when the tool printed no error message.
Text PlainFailureReason(const ExitStatus& status, long verifiedBytes);

}  // namespace zemt
