// The updater's program entry on Windows: one window, no arguments read, exit status 0.
#include <windows.h>

#include "win32/form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    HWND application = zemt::CreateApplicationWindow(zemt::RunningProgramTitle());
    zemt::Form1 form1(application);
    ShowWindow(form1.Handle(), SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) zemt::DispatchMessageTo(form1.Handle(), message);
    DestroyWindow(application);
    return 0;
}
