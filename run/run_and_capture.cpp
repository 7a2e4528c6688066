#include "run/run_and_capture.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "run/interpret_raw_log.h"
#include "run/run_lines.h"
#include "run/run_verdict.h"

namespace zemt {

namespace {

// After an error in the middle of a run: the flash is never interrupted, so
// the child is waited for, its output read and set aside, until it ends.
void LetTheChildFinish(ChildProcess& child) {
    char discard[kChunkCapacity];
    ChildProcess::WaitResult waitResult;
    do {
        waitResult = child.Wait(kWaitMilliseconds);
        try {
            while (child.Read(discard, sizeof discard) > 0) {}
        } catch (...) {}
    } while (waitResult == ChildProcess::WaitResult::TimedOut);
}

}  // namespace

Text SilenceLine(std::chrono::milliseconds limit) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return "avrdude has printed nothing for " + std::to_string(seconds) +
           " s. If the programmer's light is off or the cable is loose, unplug the programmer: avrdude then ends, and "
           "the updater tells what to do.";
}

bool RunAndCapture(const std::vector<Text>& command, const std::vector<Text>& parameters, RunControls controls,
                   const Text& openingText, RunServices services) {
    controls.rawLog.Append(openingText);
    const RunLines lines(controls.rawLog);
    RunVerdict verdict(controls.statusLog, controls.bar, services.host, services.programmer);
    RunReading reading;
    reading.report.echoedName = services.echoedName;

    std::vector<Text> arguments = command;
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    const size_t outputStart = controls.rawLog.Size();
    const auto started = std::chrono::system_clock::now();
    const auto startedSteady = std::chrono::steady_clock::now();  // the length, whatever the wall clock does
    const FirmwareFacts& firmware = services.firmware;
    const Text programmerLine = services.programmer.line;  // as the watch knew it at the start
    const auto statusLines = [&] { return services.statusLines ? *services.statusLines : std::vector<Text>{}; };
    // Every way a run ends is kept, its error included.
    const auto keepRecord = [&](const Text& outcome) {
        services.supportLog.Keep({arguments, started, std::chrono::system_clock::now(),
                                  std::chrono::steady_clock::now() - startedSteady, outcome, firmware, statusLines(),
                                  RunOutput{&controls.rawLog, outputStart, controls.rawLog.Size()}, programmerLine});
    };
    Text failureReason;
    const auto child = services.launcher.StartIn(arguments, services.workingFolder, failureReason);
    if (!child) {
        verdict.ShowFailure(arguments.front() + " could not be started: " + failureReason, kToolNotStartedStep);
        KeepNotStarted(services.supportLog, arguments, failureReason, firmware, statusLines(), programmerLine);
        return false;
    }

    // The window's wait lets go of the child's handles before they close.
    struct LetGoOfTheChild {
        WindowWait& wait;
        ~LetGoOfTheChild() { wait.ChildGone(); }
    } letGo{services.wait};
    char chunk[kChunkCapacity];
    ChildProcess::WaitResult waitResult;
    auto lastOutput = services.now();
    bool silenceSaid = false;
    // A close after the run's end, or after an error of the updater, waits as before.
    struct StopReset {
        RunStop* stop;
        explicit StopReset(RunStop* s) : stop(s) {
            if (stop) stop->Reset();
        }
        ~StopReset() {
            if (stop) stop->Reset();
        }
    } stopReset{services.stop};
    // Set once the stop was asked of the child: when, and after how long a silence.
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    std::chrono::milliseconds stoppedSilence{};
    bool forced = false;
    try {
        do {
            // The result is held and tested after the reads: the cycle that
            // sees the child's end still pumps and reads what is left.
            // At most kWaitMilliseconds, ended by the child's output or end,
            // and by the window's events where the window gives its own wait.
            waitResult = services.wait.WaitFor(*child, kWaitMilliseconds);
            services.pump.ProcessMessages();
            // The pump is where a close comes in.
            if (!stoppedAt && services.stop && services.stop->StopWanted()) {
                stoppedAt = services.now();
                stoppedSilence = std::chrono::duration_cast<std::chrono::milliseconds>(*stoppedAt - lastOutput);
                child->End(ChildProcess::Ending::Asked);
            } else if (stoppedAt && !forced && waitResult != ChildProcess::WaitResult::Ended &&
                       services.now() - *stoppedAt >= kStopGrace) {
                forced = true;
                child->End(ChildProcess::Ending::Forced);
            }
            size_t count;
            int reads = 0;
            do {
                count = child->Read(chunk, kChunkCapacity);
                controls.rawLog.Append(chunk, count);
                InterpretRawLog(lines, controls, reading, verdict);
                // Output that never pauses still leaves the window its turn.
            } while (count >= kChunkCapacity && ++reads < kMaxReadsPerCycle);
            if (count >= kChunkCapacity) waitResult = ChildProcess::WaitResult::TimedOut;
            // A silence is said once; output that comes again lets the line stand.
            if (reads > 0 || count > 0) {
                lastOutput = services.now();
                silenceSaid = false;
                if (services.stop) services.stop->OutputCame();
            } else if (!silenceSaid && waitResult != ChildProcess::WaitResult::Ended &&
                       services.now() - lastOutput >= services.silenceLimit) {
                silenceSaid = true;
                controls.statusLog.AppendLine(SilenceLine(services.silenceLimit));
                if (services.stop) services.stop->SilenceSaid();
            }
        } while (waitResult == ChildProcess::WaitResult::TimedOut);
    } catch (const std::exception& error) {
        LetTheChildFinish(*child);
        keepRecord(Text("ended by an error of the updater: ") + error.what());
        throw;
    } catch (...) {
        LetTheChildFinish(*child);
        keepRecord("ended by an error of the updater");
        throw;
    }

    controls.rawLog.FlushView();
    FinishReading(lines, reading);
    const ExitStatus status = waitResult == ChildProcess::WaitResult::Ended ? child->Status() : ExitStatus{};
    if (stoppedAt) {
        // The stop is said even behind an error avrdude reported before it went silent.
        const Text reason = StoppedReason(stoppedSilence);
        if (verdict.FailureShown()) {
            controls.statusLog.AppendLine(reason);
            controls.statusLog.AppendLine(kStoppedStep);
        } else {
            verdict.ShowFailure(reason, kStoppedStep);
        }
        keepRecord("stopped by the user after " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(stoppedSilence).count()) +
                   " s without output, " + DescribeEnd(status));
        return false;
    }
    verdict.RunEnded(reading.report, status);
    keepRecord(DescribeEnd(status));
    return !verdict.FailureShown();
}

}  // namespace zemt
