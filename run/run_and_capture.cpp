#include "run/run_and_capture.h"

#include "run/interpret_raw_log.h"
#include "run/run_lines.h"
#include "run/run_verdict.h"

namespace zemt {

void RunAndCapture(const std::vector<Text>& command, const std::vector<Text>& parameters,
                   RawLog& rawLog, LineField& lineIndexField, LineField& barField,
                   ProgressBar& bar, StatusLog& statusLog, const Text& openingText,
                   RunServices services) {
    rawLog.Append(openingText);
    const RunLines lines(rawLog);
    RunVerdict verdict(statusLog);
    InterpreterControls controls{lineIndexField, barField, bar, statusLog};

    std::vector<Text> arguments = command;
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    Text failureReason;
    const auto child = services.launcher.Start(arguments, failureReason);
    if (!child) {
        verdict.ShowFailure(arguments.front() + " could not be started: " + failureReason);
        return;
    }

    char chunk[kChunkCapacity];
    ChildProcess::WaitResult waitResult;
    do {
        // The result is held and tested after the reads: the cycle that sees
        // the child's end still pumps and reads what is left.
        waitResult = child->Wait(kWaitMilliseconds);
        services.pump.ProcessMessages();
        size_t count;
        do {
            count = child->Read(chunk, kChunkCapacity);
            rawLog.Append(chunk, count);
            InterpretRawLog(lines, controls, verdict);
        } while (count >= kChunkCapacity);
    } while (waitResult == ChildProcess::WaitResult::TimedOut);

    rawLog.FlushView();
    verdict.RunEnded(lines, waitResult == ChildProcess::WaitResult::Ended ? child->Status()
                                                                          : ExitStatus{});
}

}  // namespace zemt
