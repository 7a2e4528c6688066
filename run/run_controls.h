#pragma once
// The controls one run works on, as the window hands them over.
#include "ports/front_end_ports.h"
#include "run/raw_log.h"

namespace zemt {

struct RunControls {
    RawLog& rawLog;             // RichEdit1: every byte of every run
    LineField& lineIndexField;  // Edit2: the last line's number
    LineField& barField;        // Edit4: the progress line after its head
    ProgressBar& bar;           // ProgressBar1
    StatusLog& statusLog;       // Memo1
};

// Sets the bar, holding a value outside 0 to 100 at the nearest bound.
inline void SetBarPosition(ProgressBar& bar, int position) { bar.SetPosition(ClampToBar(position)); }

}  // namespace zemt
