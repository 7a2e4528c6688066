#pragma once
// The computer kept awake on Windows while an update runs: the thread's
// execution state says that the system is required, and a hidden top-level
// window of the hold's own hears the suspend that comes all the same (a
// forced sleep, a battery at its end). The window's shutdown block is the
// window's own.
#include "ports/platform_ports.h"

namespace zemt {

class Win32KeepAwake : public KeepAwake {
public:
    std::unique_ptr<AwakeHold> Hold(const Text& why, std::function<void()> wentToSleep) override;
};

// The class of the hold's hidden window, which hears WM_POWERBROADCAST.
extern const wchar_t kPowerWindowClass[];

}  // namespace zemt
