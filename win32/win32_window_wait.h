#pragma once
// The run's wait on Windows: it sleeps until the child's output (the pipe's
// read event) or end (its process handle), input or a message for the
// window, or the time is up. The run's pass then handles the messages.
#include "run/child_process.h"

namespace zemt {

class Win32WindowWait : public WindowWait {
public:
    bool SleepUntilAnything(const WaitPoints& points, int milliseconds) override;
};

}  // namespace zemt
