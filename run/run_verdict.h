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
#include "run/tool_report.h"

namespace zemt {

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

// Why a run failed, in words, when the tool printed no error message.
Text PlainFailureReason(const ExitStatus& status, long verifiedBytes);

}  // namespace zemt
