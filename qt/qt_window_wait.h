#pragma once
// The run's wait in Qt's own event loop: it sleeps until the child's output
// or end (notifiers on the pipe and on the process descriptor), an event for
// the window, or a single-shot timer, and handles the events that come.
#include "run/child_process.h"

namespace zemt {

class QtWindowWait : public WindowWait {
public:
    void SleepUntilAnything(const WaitPoints& points, int milliseconds) override;
};

}  // namespace zemt
