// The updater's program entry on Windows: one window, an optional firmware
// file to select (a file dropped on the program, or opened by its file
// type), exit status 0.
#include <windows.h>

#include "win32ui/updater_application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return zemt::RunUpdater(); }
