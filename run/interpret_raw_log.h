#pragma once
// Reads the run's output after every chunk and turns it into the progress
// bar, the two diagnostic fields and the stage lines of the status log.
// Lines are read by what they say, so every avrdude from 6.3 to 8.x is read
// alike, however its output is chunked. One rule alone looks at where a line
// stands: the run's tenth line (kErrorLine), where avrdude 6.3 on Windows
// prints its "no USB device" error before any line names a cause.
#include "run/run_controls.h"
#include "run/run_lines.h"
#include "run/run_verdict.h"

namespace zemt {

// "Reading the device's settings (4096 bytes):", the part's EEPROM counted.
Text ReadingSettingsLine();

// What the passes of one run remember between chunks.
struct RunReading {
    // The settings' stages: a run that reads them has no other; a flash
    // run checks them and puts the fuse back after the flash's, as asked. A
    // fuse run has no stage.
    enum class Stage { BeforeWriting, Writing, Reading, ReadingSettings, VerifyingSettings, PuttingTheFuseBack };
    explicit RunReading(const RunPurpose& runPurpose) : purpose(runPurpose) {}
    RunPurpose purpose;
    long nextLine = 0;  // the first line not yet read to its line break
    Stage stage = Stage::BeforeWriting;
    long stageLine = -1;              // the line that began the stage: one line begins one stage at the most
    long announcedBytes = -1;         // the size the tool announced for the write; -1 if none yet
    ToolReport report;                // what the finished lines said, for the verdict
    bool connectionLostSaid = false;  // Say(Message::ConnectionLostMidRun), once a run
};

// One pass: reads each line that arrived or grew since the last pass, in order.
void InterpretRawLog(const RunLines& lines, RunControls& controls, RunReading& reading, RunVerdict& verdict);

// The output has ended: a last line without a line break counts for the report too.
void FinishReading(const RunLines& lines, RunReading& reading);

// The stage line that opens the write: "Writing firmware (N bytes):", or
// "Writing firmware ..." when the tool announced no size.
Text WritingLine(long announcedBytes);

// The byte count of a tool line that announces the write of the flash, in
// any of its forms ("writing flash (N bytes):", "writing N bytes flash ...",
// "Writing N bytes to flash"); -1 for any other line, and for every
// progress line.
long AnnouncedWriteBytes(std::string_view line);

}  // namespace zemt
