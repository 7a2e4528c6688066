#pragma once
// The run's wait on Windows: it sleeps until the child's output (the pipe's
// read event) or end (its process handle), input or a message for the
// window, or the time is up. The run's pass then handles the messages.
#include "ports/front_end_ports.h"

namespace zemt {

class Win32WindowWait : public WindowEventWait {
public:
    bool SleepUntilAnything(const WaitPoints& points, int milliseconds) override;
};

}  // namespace zemt
