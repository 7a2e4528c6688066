/*
 * Weighs the tool's report against the child's exit status and writes either the success line or
 * one failure with its next step. Failures pass through ShowFailure, whose flag lets the first one
 * stand. BeforeAnyWrite and ComputerSlept must be called before a failure is shown, because their
 * flags are read while its lines are written.
 */
#include "run/run_verdict.h"

#include <string>

namespace zemt {

// The programmer reading is held by reference, so it must outlive the verdict, and NextStep sees
// it as it stands when the failure comes.
RunVerdict::RunVerdict(StatusLog& statusLog, ProgressBar& bar, HostSystem host, const ProgrammerReading& programmer)
    : statusLog_(statusLog), bar_(bar), host_(host), programmer_(programmer) {
    bar_.SetFailed(false);
}

void RunVerdict::ToolReportedFailure(const ToolReport& report) {
    if (failureShown_) return;
    ShowFailure(report.firstErrorLine.empty() ? Say(Message::AvrdudeReportedAnError) : report.firstErrorLine,
                NextStep(report.cause, host_, programmer_, beforeAnyWrite_));
}

bool RunVerdict::RunEnded(const ToolReport& report, const ExitStatus& status, const RunPurpose& purpose) {
    // A failure shown during the run outweighs a clean exit after it.
    if (failureShown_) return false;
    using Kind = RunPurpose::Kind;
    Text reason = report.firstErrorLine;
    // The reason may still be empty after this; each failing branch below fills it in its own
    // words.
    if (reason.empty() && status.kind == ExitStatus::Kind::Exited && status.code != 0) reason = report.lastWords;
    // Once for the check of the value read, once after the write.
    const bool fuseWritten = !purpose.WritesTheFuse() || report.fuseVerifications >= 2;
    // A failed read goes on to the checks below, where its status rules out "Done!".
    if (purpose.kind == Kind::ReadFirst && status.Succeeded()) return true;
    if (purpose.kind == Kind::FuseWrite) {
        if (status.Succeeded() && fuseWritten) return true;
        if (reason.empty())
            reason = status.Succeeded() ? Say(Message::FuseNotReportedVerified) : PlainFailureReason(status, -1);
        // A mismatch before any verification passed is the check of the value
        // read; one after it, a write the part did not take, which is no
        // firmware's read-back and is tried again.
        const bool mismatch = report.cause == FailureCause::VerificationMismatch;
        if (mismatch && report.fuseVerifications == 0) {
            ShowFailure(reason, Say(Message::FuseNotAsRead));
        } else {
            ShowFailure(reason,
                        NextStep(mismatch ? FailureCause::Unknown : report.cause, host_, programmer_, beforeAnyWrite_));
        }
        return false;
    }
    // avrdude exits with 0 also when it wrote nothing (an ELF file without
    // flash data): only its report of a verified flash proves the write.
    const bool flashVerified = report.verifiedBytes > 0;
    const bool settingsVerified = !purpose.VerifiesSettings() || report.eepromVerifiedBytes > 0;
    if (status.Succeeded() && flashVerified && settingsVerified && fuseWritten) {
        statusLog_.AppendLine(Say(Message::Done));
        bar_.SetPosition(kBarMaximum);
        return true;
    }
    // The flash is good but a later step is not: 2048 flash bytes with 0 settings bytes verified
    // gives SettingsNotChecked, while verified settings with one fuse verification of two give
    // FuseNotPutBack.
    if (flashVerified && (purpose.VerifiesSettings() || purpose.after.fuseBack)) {
        if (reason.empty()) reason = Say(Message::NotReportedVerified);
        ShowFailure(Say(settingsVerified ? Message::FuseNotPutBack : Message::SettingsNotChecked, {{"reason", reason}}),
                    Say(Message::AfterTheFlash));
        return false;
    }
    if (reason.empty()) reason = PlainFailureReason(status, report.verifiedBytes);
    ShowFailure(reason, NextStep(report.cause, host_, programmer_, beforeAnyWrite_));
    return false;
}

void RunVerdict::ShowFailure(const Text& reason, const Text& nextStep, StepSays says) {
    if (failureShown_) return;
    failureShown_ = true;
    statusLog_.AppendLine(Say(Message::Failed));
    statusLog_.AppendLine(computerSlept_ ? Say(Message::SleptReason, {{"reason", reason}}) : reason);
    statusLog_.AppendLine(computerSlept_ ? Say(Message::ComputerSleptStep) : nextStep);
    // After a sleep the caller's step was replaced above, and its own word that nothing was
    // written went with it, so the separate line is needed again.
    const bool saidNothingWritten = says == StepSays::NothingWasWritten && !computerSlept_;
    if (beforeAnyWrite_ && !saidNothingWritten) statusLog_.AppendLine(Say(Message::NothingWritten));
    bar_.SetFailed(true);
}

Text PlainFailureReason(const ExitStatus& status, long verifiedBytes) {
    switch (status.kind) {
        case ExitStatus::Kind::Exited:
            // After exit 0, a count of 0 gets its own reason, apart from a count such as -1.
            if (status.code == 0 && verifiedBytes == 0) return Say(Message::ZeroBytesVerified);
            if (status.code == 0) return Say(Message::NoVerifiedFlash);
            return Say(Message::ExitedWithoutMessage, {{"status", std::to_string(status.code)}});
        case ExitStatus::Kind::Signalled: return Say(Message::EndedBySignal, {{"signal", std::to_string(status.code)}});
        case ExitStatus::Kind::Unknown: break;
    }
    return Say(Message::EndUnknown);
}

}  // namespace zemt
