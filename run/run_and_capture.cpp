#include "run/run_and_capture.h"

#include "run/interpret_raw_log.h"
#include "run/run_lines.h"
#include "run/run_verdict.h"

namespace zemt {

void RunAndCapture(const std::vector<Text>& command, const std::vector<Text>& parameters,
                   RunControls controls, const Text& openingText, RunServices services) {
    controls.rawLog.Append(openingText);
    const RunLines lines(controls.rawLog);
    RunVerdict verdict(controls.statusLog, controls.bar);
    RunReading reading;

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
            controls.rawLog.Append(chunk, count);
            InterpretRawLog(lines, controls, reading, verdict);
        } while (count >= kChunkCapacity);
    } while (waitResult == ChildProcess::WaitResult::TimedOut);

    controls.rawLog.FlushView();
    verdict.RunEnded(lines, waitResult == ChildProcess::WaitResult::Ended ? child->Status() : ExitStatus{});
}

}  // namespace zemt
