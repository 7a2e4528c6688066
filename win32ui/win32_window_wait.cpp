#include "win32ui/win32_window_wait.h"

#include <windows.h>

namespace zemt {

bool Win32WindowWait::SleepUntilAnything(const WaitPoints& points, int milliseconds) {
    HANDLE handles[2];
    DWORD count = 0;
    if (points.output != -1) handles[count++] = reinterpret_cast<HANDLE>(points.output);
    if (points.end != -1) handles[count++] = reinterpret_cast<HANDLE>(points.end);
    // Messages that already wait end it too, not only new ones.
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(count, handles, static_cast<DWORD>(milliseconds), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Only a wait that ran its whole time saw no end: after output (the pipe
    // breaks as the child ends) or a message, the child is asked.
    return points.end == -1 || woken != WAIT_TIMEOUT;
}

}  // namespace zemt
