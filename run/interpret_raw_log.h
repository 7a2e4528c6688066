#pragma once
// Reads the raw log by line number after every chunk and turns it into the
// progress bar, the two diagnostic fields and the status lines.
#include "common/controls.h"
#include "run/run_lines.h"
#include "run/run_verdict.h"

namespace zemt {

struct InterpreterControls {
    LineField& lineIndexField;  // Edit2: the last line's number
    LineField& barField;        // Edit4: the progress line after its head
    ProgressBar& bar;           // ProgressBar1
    StatusLog& statusLog;       // Memo1
};

// One pass. Reads at most four lines, whatever the length of the log.
void InterpretRawLog(const RunLines& lines, InterpreterControls& controls, RunVerdict& verdict);

}  // namespace zemt
