// The updater's program entry on Windows: one window, no arguments read, exit status 0.
#include <windows.h>

#include "app/application_title.h"
#include "win32/form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    HWND application = zemt::CreateApplicationWindow(zemt::ApplicationTitle(path));
    zemt::Form1 form1(application);
    ShowWindow(form1.Handle(), SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(form1.Handle(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyWindow(application);
    return 0;
}
