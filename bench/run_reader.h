#pragma once
// One run's reading of a raw log by the interpreter alone, with controls
// that only hold what they are given: the model and the interpreter without
// a pipe, a child or a window.
#include "fakes.h"
#include "run/interpret_raw_log.h"

namespace zemt::bench {

// A run's reading of one log, from the line where the next byte lands.
struct RunReader {
    explicit RunReader(RawLog& log) : lines(log), controls{log, lineIndex, barField, bar, status} {}
    void Pass() { InterpretRawLog(lines, controls, reading, verdict); }

    const RunLines lines;
    testing::FakeField lineIndex, barField;
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    RunVerdict verdict{status, bar, HostSystem::Posix};
    RunReading reading{RunPurpose::Flash({})};
    RunControls controls;
};

}  // namespace zemt::bench
