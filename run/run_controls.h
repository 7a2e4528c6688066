#pragma once
// The controls one run works on, as the window hands them over: its own
// controls by their names in the window, and the bar and the status log as
// the window shows and records them (the taskbar follows the bar; the
// status log keeps the click's lines for its record).
#include "ports/front_end_ports.h"
#include "run/raw_log.h"

namespace zemt {

struct RunControls {
    RawLog& richEdit1;     // every byte of every run
    LineField& edit2;      // the last line's number
    LineField& edit4;      // the progress line after its head
    ProgressBar& bar;      // ProgressBar1, as shown
    StatusLog& statusLog;  // Memo1, as recorded
};

// Sets the bar, holding a value outside 0 to 100 at the nearest bound.
inline void SetBarPosition(ProgressBar& bar, int position) { bar.SetPosition(ClampToBar(position)); }

}  // namespace zemt
