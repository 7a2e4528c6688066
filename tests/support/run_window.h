#pragma once
// The run's controls as in-memory doubles, and a run through the core with
// a launcher of the test's choosing: the setup every suite that runs a
// child shares, fake or real.
#include <vector>

#include "fakes.h"
#include "run/run_and_capture.h"

namespace zemt::testing {

struct RunWindow {
    explicit RunWindow(Trace* trace = nullptr) : lineIndex{"Edit2", trace}, pump{trace} {}

    // One run of the command; the parameters follow its own arguments.
    void Capture(ChildLauncher& launcher, const std::vector<Text>& command, const std::vector<Text>& parameters = {},
                 SupportLog& supportLog = NoSupportLog(), HostSystem host = HostSystem::Posix, const Text& opening = {},
                 const RunPurpose& purpose = RunPurpose::Flash({})) {
        RunAndCapture(
            command, parameters, RunControls{log, lineIndex, barField, bar, status}, opening,
            RunServices{
                .launcher = launcher, .pump = pump, .host = host, .supportLog = supportLog, .purpose = purpose});
    }

    RawLog log;
    FakeField lineIndex;
    FakeField barField{"Edit4"};
    FakeBar bar;
    FakeStatusLog status;
    FakePump pump;
};

// A scripted child that prints the given reads, one a cycle, then ends.
inline void ScriptReads(FakeLauncher& launcher, std::deque<std::string> reads,
                        ExitStatus end = {ExitStatus::Kind::Exited, 0}) {
    launcher.waitsUntilEnd = static_cast<int>(reads.size()) + 1;
    launcher.reads = std::move(reads);
    launcher.status = end;
}

}  // namespace zemt::testing
