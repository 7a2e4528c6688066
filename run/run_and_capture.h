#pragma once
// Runs one command as a hidden child, copies its output chunk by chunk into
// the raw log, interprets the log after every chunk and gives the verdict
// when the child has ended. Keeps the window answering meanwhile.
#include <chrono>
#include <functional>
#include <vector>

#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "programmer/programmer_watch.h"
#include "run/run_controls.h"
#include "run/failure_advice.h"
#include "run/run_stop.h"
#include "run/run_verdict.h"
#include "support/support_log.h"

namespace zemt {

constexpr int kWaitMilliseconds = 100;
// How long avrdude may print nothing during a run before the window says so:
// in every recorded run at a real programmer's pace its longest silence is
// 0.11 s.
constexpr std::chrono::milliseconds kSilenceLimit{30'000};

// "avrdude has printed nothing for 30 s. ...": said once a silence.
Text SilenceLine(std::chrono::milliseconds limit);
constexpr size_t kChunkCapacity = 2400;
// Full chunks are read one after the other, but at most this many before the
// window's events are passed over again.
constexpr int kMaxReadsPerCycle = 64;

// Built with designated initialisers; what may be left out has a default.
struct RunServices {
    ChildLauncher& launcher;
    MessagePump& pump;
    // The window's own wait, which also wakes for its events; by default the
    // cycle waits on the child alone.
    WindowWait& wait = ChildOnlyWait();
    HostSystem host = HostSystem::Posix;      // picks the next step a failure names
    SupportLog& supportLog = NoSupportLog();  // where each run is recorded for support
    // What the programmer watch knows as the run goes: the next step after a
    // failure, and the record's programmer line.
    const ProgrammerReading& programmer = kNoProgrammerReading;
    // For the record: the file flashed, and the status lines of the run as
    // the window shows them (a caller's, that holds its own lines too).
    FirmwareFacts firmware = {};
    const std::vector<Text>* statusLines = nullptr;
    // The child's working folder; the updater's own when empty.
    Text workingFolder = {};
    // The file name that the child echoes, in which no count is read.
    Text echoedName = {};
    // What a silence (kSilenceLimit) is measured with.
    SteadyClock now = std::chrono::steady_clock::now;
    // The window's closes, which may stop avrdude once its silence has been
    // said; none: nothing stops the run.
    RunStop* stop = nullptr;
    // What the run is for: its stage lines and its verdict follow it. It has
    // no default: a run left without one does not compile.
    RunPurpose purpose;
    // For the record: where the settings read before the update are kept.
    Text settingsCopy = {};
    // Set when the computer went to sleep during the update; none: never.
    const bool* computerSlept = nullptr;
};

// command[0] is the program; the parameters follow the command's own
// arguments. The opening text goes into the raw log before the child starts.
// True when the run succeeded: a flash run with "Done!", a read or a fuse
// run without a failure. A stop that a silence allowed asks
// the child to end, forces it kStopGrace later, and ends the run as a
// failure.
bool RunAndCapture(const std::vector<Text>& command, const std::vector<Text>& parameters, RunControls controls,
                   const Text& openingText, RunServices services);

}  // namespace zemt
