#pragma once
// The verdict of one run: "Done!" or "Firmware update: Faild!" followed by
// the reason, each at most once per run.
#include <string_view>

#include "ports/front_end_ports.h"
#include "common/text.h"
#include "ports/platform_ports.h"
#include "programmer/programmer_watch.h"
#include "run/avrdude_command.h"
#include "run/failure_advice.h"

namespace zemt {

// What a run of avrdude is for: its stage lines and its verdict follow it.
// There is no default: every run says what it is.
class RunPurpose {
public:
    enum class Kind {
        SettingsRead,  // the high fuse, the lock byte and the EEPROM read; nothing written
        FuseWrite,     // the high fuse verified as read, then written and verified
        Flash,         // the flash written and verified, then what follows it
    };
    static RunPurpose SettingsRead() { return RunPurpose(Kind::SettingsRead, {}); }
    static RunPurpose FuseWrite() { return RunPurpose(Kind::FuseWrite, {}); }
    static RunPurpose Flash(const AfterTheFlash& after) { return RunPurpose(Kind::Flash, after); }

    Kind kind;
    AfterTheFlash after;  // for Flash: the settings checked and the fuse put back, each as asked
    bool operator==(const RunPurpose&) const = default;
    // Whether avrdude's reports of the EEPROM's and the high fuse's
    // verification count for this run's verdict.
    bool VerifiesSettings() const { return kind == Kind::Flash && after.verifySettings; }
    bool WritesTheFuse() const { return kind == Kind::FuseWrite || (kind == Kind::Flash && after.fuseBack); }

private:
    RunPurpose(Kind k, const AfterTheFlash& a) : kind(k), after(a) {}
};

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
    // verified", or "1 byte of ...", also behind a progress bar on the same
    // line); -1 if none.
    long verifiedBytes = -1;
    // The same for the EEPROM, read only in a run that verifies the settings.
    long eepromVerifiedBytes = -1;
    // How many times avrdude reported the high fuse verified, read only in a
    // run that writes it: once for the check of the value read, once after
    // the write.
    int fuseVerifications = 0;
    // The name of the file avrdude was handed, which it echoes: a count in it
    // ("fw 20480 bytes of flash verified.zemt") is no report of avrdude's.
    Text echoedName;
    // avrdude's last words: its last line that is not blank, not its
    // farewell and not a safemode note, without progress marks; set when the
    // output has ended. The reason of a failure that names no error.
    Text lastWords;

    void Read(std::string_view line, const RunPurpose& purpose);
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
    // of a verified flash of more than 0 bytes, of the verified settings and
    // of the fuse put back and verified where the run does those; it fills
    // the bar. A read or a fuse run says nothing when it succeeded: the
    // update goes on. Whether it succeeded is returned.
    bool RunEnded(const ToolReport& report, const ExitStatus& status, const RunPurpose& purpose);
    // The failure line, the reason and the next step, unless a failure was
    // shown already. The bar keeps its place, in the failure colour. A step
    // given before avrdude started says itself that nothing was written.
    enum class StepSays { Itself, NothingWasWritten };
    void ShowFailure(const Text& reason, const Text& nextStep, StepSays says = StepSays::Itself);
    bool FailureShown() const { return failureShown_; }
    // A run before anything was written (the settings' read): a failure
    // says so after its next step, unless the step says it already.
    void BeforeAnyWrite() { beforeAnyWrite_ = true; }
    // The computer went to sleep during the run: a failure's next step says so.
    void ComputerSlept() { computerSlept_ = true; }

private:
    StatusLog& statusLog_;
    ProgressBar& bar_;
    HostSystem host_;
    const ProgrammerReading& programmer_;
    bool failureShown_ = false;
    bool beforeAnyWrite_ = false;
    bool computerSlept_ = false;
};

// Whether a line of avrdude's is one that its last words pass over.
bool IsFarewellOrNote(std::string_view line);

// Why a run failed, in words, when the tool printed no error message.
Text PlainFailureReason(const ExitStatus& status, long verifiedBytes);

}  // namespace zemt
