// The updater's program entry on Windows: one window, an optional firmware
// file to select (a file dropped on the program, or opened by its file
// type), exit status 0.
#include <windows.h>

#include "win32/form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the taskbar's progress is a COM object
    {
        HWND application = zemt::CreateApplicationWindow(zemt::RunningProgramTitle());
        zemt::Form1 form1(application, nullptr, zemt::OpenedPathArgument());
        ShowWindow(form1.Handle(), SW_SHOWNORMAL);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) zemt::DispatchMessageTo(form1.Handle(), message);
        DestroyWindow(application);
    }  // the form, and its hold on the taskbar, end before COM does
    CoUninitialize();
    return 0;
}
