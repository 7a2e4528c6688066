#include "run/run_and_capture.h"

#include <chrono>
#include <exception>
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
    return Say(Message::Silence, {{"seconds", std::to_string(seconds)}});
}

namespace {

// What a run keeps for support, every way it ends: its command, its times,
// its output in the raw log, the file and the status lines.
class RunRecordKeeper {
public:
    RunRecordKeeper(const std::vector<Text>& arguments, const RunServices& services, const RawLog& log)
        : arguments_(arguments),
          services_(services),
          log_(log),
          outputStart_(log.Size()),
          started_(std::chrono::system_clock::now()),
          startedSteady_(std::chrono::steady_clock::now()),
          programmerLine_(services.programmer.line) {}

    void Keep(const Text& outcome) const {
        services_.supportLog.Keep({arguments_, started_, std::chrono::system_clock::now(),
                                   std::chrono::steady_clock::now() - startedSteady_, outcome, services_.firmware,
                                   StatusLines(), RunOutput{&log_, outputStart_, log_.Size()}, programmerLine_,
                                   services_.settingsCopy});
    }
    void KeepNotStarted(const Text& reason) const {
        zemt::KeepNotStarted(services_.supportLog, arguments_, reason, services_.firmware, StatusLines(),
                             programmerLine_);
    }

private:
    std::vector<Text> StatusLines() const {
        return services_.statusLines ? *services_.statusLines : std::vector<Text>{};
    }
    const std::vector<Text>& arguments_;
    const RunServices& services_;
    const RawLog& log_;
    const size_t outputStart_;
    const std::chrono::system_clock::time_point started_;
    const std::chrono::steady_clock::time_point startedSteady_;  // the length, whatever the wall clock does
    const Text programmerLine_;                                  // as the watch knew it at the start
};

// The run's watch over a silent child: the silence line, said once a
// silence, and the stop that the window's closes may then ask for: asked
// of the child first, forced kStopGrace later.
class SilenceWatch {
public:
    SilenceWatch(const RunServices& services, StatusLog& statusLog)
        : services_(services), statusLog_(statusLog), lastOutput_(services.now()) {}

    // After the pump, where a close comes in.
    void AfterPump(ChildProcess& child, ChildProcess::WaitResult waitResult) {
        if (!stopped_ && services_.stop && services_.stop->StopWanted()) {
            stopped_ = true;
            stoppedAt_ = services_.now();
            silenceAtStop_ = std::chrono::duration_cast<std::chrono::milliseconds>(stoppedAt_ - lastOutput_);
            child.End(ChildProcess::Ending::Asked);
        } else if (stopped_ && !forced_ && waitResult != ChildProcess::WaitResult::Ended &&
                   services_.now() - stoppedAt_ >= kStopGrace) {
            forced_ = true;
            child.End(ChildProcess::Ending::Forced);
        }
    }
    // After the cycle's reads: output that comes again lets the line stand.
    void AfterReads(bool outputCame, ChildProcess::WaitResult waitResult) {
        if (outputCame) {
            lastOutput_ = services_.now();
            silenceSaid_ = false;
            if (services_.stop) services_.stop->OutputCame();
        } else if (!silenceSaid_ && waitResult != ChildProcess::WaitResult::Ended &&
                   services_.now() - lastOutput_ >= kSilenceLimit) {
            silenceSaid_ = true;
            statusLog_.AppendLine(SilenceLine(kSilenceLimit));
            if (services_.stop) services_.stop->SilenceSaid();
        }
    }
    bool Stopped() const { return stopped_; }
    std::chrono::milliseconds SilenceAtStop() const { return silenceAtStop_; }

private:
    const RunServices& services_;
    StatusLog& statusLog_;
    std::chrono::steady_clock::time_point lastOutput_;
    bool silenceSaid_ = false;
    bool stopped_ = false;  // the stop was asked of the child: when, and after how long a silence
    std::chrono::steady_clock::time_point stoppedAt_{};
    std::chrono::milliseconds silenceAtStop_{};
    bool forced_ = false;
};

// A close after the run's end, or after an error of the updater, waits as before.
struct StopReset {
    RunStop* stop;
    explicit StopReset(RunStop* s) : stop(s) {
        if (stop) stop->Reset();
    }
    ~StopReset() {
        if (stop) stop->Reset();
    }
};

// The window's wait lets go of the child's handles before they close.
struct LetGoOfTheChild {
    WindowWait& wait;
    ~LetGoOfTheChild() { wait.ChildGone(); }
};

// One run's reading of what the child prints: into the raw log, through the
// interpreter, towards the verdict.
struct RunRead {
    RunControls& controls;
    const RunLines& lines;
    RunReading& reading;
    RunVerdict& verdict;
};

// The read loop: a cycle waits at most kWaitMilliseconds (ended by the
// child's output or end, and by the window's events where the window gives
// its own wait), passes over the window's events, then reads full chunks,
// at most kMaxReadsPerCycle, each followed by one pass of the interpreter.
// The wait's result is tested after the reads: the cycle that sees the
// child's end still pumps and reads what is left.
ChildProcess::WaitResult ReadUntilTheEnd(ChildProcess& child, const RunServices& services, RunRead run,
                                         SilenceWatch& watch) {
    char chunk[kChunkCapacity];
    ChildProcess::WaitResult waitResult;
    do {
        waitResult = services.wait.WaitFor(child, kWaitMilliseconds);
        services.pump.ProcessMessages();
        watch.AfterPump(child, waitResult);
        size_t count;
        int reads = 0;
        do {
            count = child.Read(chunk, kChunkCapacity);
            run.controls.richEdit1.Append(chunk, count);
            InterpretRawLog(run.lines, run.controls, run.reading, run.verdict);
            // Output that never pauses still leaves the window its turn.
        } while (count >= kChunkCapacity && ++reads < kMaxReadsPerCycle);
        if (count >= kChunkCapacity) waitResult = ChildProcess::WaitResult::TimedOut;
        watch.AfterReads(reads > 0 || count > 0, waitResult);
    } while (waitResult == ChildProcess::WaitResult::TimedOut);
    return waitResult;
}

// The stop is said even behind an error avrdude reported before it went silent.
void SayTheStop(const SilenceWatch& watch, RunVerdict& verdict, StatusLog& statusLog) {
    const Text reason = StoppedReason(watch.SilenceAtStop());
    if (verdict.FailureShown()) {
        statusLog.AppendLine(reason);
        statusLog.AppendLine(Say(Message::StoppedStep));
    } else {
        verdict.ShowFailure(reason, Say(Message::StoppedStep));
    }
}

}  // namespace

bool RunAndCapture(const std::vector<Text>& command, const std::vector<Text>& parameters, RunControls controls,
                   const Text& openingText, RunServices services) {
    controls.richEdit1.Append(openingText);
    const RunLines lines(controls.richEdit1);
    RunVerdict verdict(controls.statusLog, controls.bar, services.host, services.programmer);
    // Neither the read nor the fuse run comes near the flash.
    if (services.purpose.kind != RunPurpose::Kind::Flash) verdict.BeforeAnyWrite();
    RunReading reading(services.purpose);
    reading.report.echoedName = services.echoedName;

    std::vector<Text> arguments = command;
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    const RunRecordKeeper record(arguments, services, controls.richEdit1);
    Text failureReason;
    const auto child = services.launcher.StartIn(arguments, services.workingFolder, failureReason);
    if (!child) {
        constexpr auto says = RunVerdict::StepSays::NothingWasWritten;
        if (const auto folder = services.launcher.FolderItCannotRunFrom(arguments.front()))
            verdict.ShowFailure(ProgramFolderLine(*folder), Say(Message::ReinstallElsewhereNothingWritten), says);
        else
            verdict.ShowFailure(Say(Message::NotStarted, {{"program", arguments.front()}, {"reason", failureReason}}),
                                Say(Message::ToolNotStarted), says);
        record.KeepNotStarted(failureReason);
        return false;
    }

    const LetGoOfTheChild letGo{services.wait};
    const StopReset stopReset{services.stop};
    SilenceWatch watch(services, controls.statusLog);
    ChildProcess::WaitResult waitResult;
    try {
        waitResult = ReadUntilTheEnd(*child, services, {controls, lines, reading, verdict}, watch);
    } catch (const std::exception& error) {
        LetTheChildFinish(*child);
        record.Keep(Say(Message::EndByAnError, {{"error", error.what()}}));
        throw;
    } catch (...) {
        LetTheChildFinish(*child);
        record.Keep(Say(Message::EndByAnUnknownError));
        throw;
    }

    controls.richEdit1.FlushView();
    FinishReading(lines, reading);
    const ExitStatus status = waitResult == ChildProcess::WaitResult::Ended ? child->Status() : ExitStatus{};
    if (services.computerSlept && *services.computerSlept) verdict.ComputerSlept();
    if (watch.Stopped()) {
        SayTheStop(watch, verdict, controls.statusLog);
        const auto silence = std::chrono::duration_cast<std::chrono::seconds>(watch.SilenceAtStop()).count();
        record.Keep(
            Say(Message::EndStoppedByTheUser, {{"seconds", std::to_string(silence)}, {"end", DescribeEnd(status)}}));
        return false;
    }
    const bool succeeded = verdict.RunEnded(reading.report, status, services.purpose);
    record.Keep(DescribeEnd(status));
    return succeeded;
}

}  // namespace zemt
