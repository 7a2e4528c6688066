#pragma once
// The verdict of one run: "Done!" or "Firmware update: Faild!" followed by
// the reason, each at most once per run.
#include "common/controls.h"
#include "run/child_process.h"
#include <string_view>

#include "common/text.h"

namespace zemt {

extern const Text kFailedLine;  // "Firmware update: Faild!"
extern const Text kDoneLine;    // "Done!"

// What the tool's output said that the verdict rests on, gathered line by
// line as the output arrives.
struct ToolReport {
    // The tool's own error message: the first line that does not begin with
    // a blank and holds the word "error" in any letter case; empty if none.
    Text firstErrorLine;
    // The size of the flash reported as verified ("N bytes of flash
    // verified", also behind a progress bar on the same line); -1 if none.
    long verifiedBytes = -1;

    void Read(std::string_view line);
};

class RunVerdict {
public:
    RunVerdict(StatusLog& statusLog, ProgressBar& bar) : statusLog_(statusLog), bar_(bar) {}

    // The tool's output reported a failure while the run goes on.
    void ToolReportedFailure(const ToolReport& report);
    // The run is over. "Done!" needs both a clean exit and the tool's report
    // of a verified flash of more than 0 bytes; it fills the bar.
    void RunEnded(const ToolReport& report, const ExitStatus& status);
    // The failure line, then the reason, unless a failure was shown already.
    void ShowFailure(const Text& reason);

private:
    StatusLog& statusLog_;
    ProgressBar& bar_;
    bool failureShown_ = false;
};

// Why a run failed, in words, when the tool printed no error message.
Text PlainFailureReason(const ExitStatus& status, long verifiedBytes);

}  // namespace zemt
