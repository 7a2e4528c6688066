// Waits for the updater's window, prints the firmware it has chosen and how
// many it lists, then closes it: the installer's test opens a .zemt file
// through its file type and reads the answer here.
#include <windows.h>

#include <cstdio>

#include "app/form_layout.h"

int main() {
    using zemt::FormLayout;
    HWND form = nullptr;
    for (int tries = 0; tries < 300 && !form; ++tries) {  // 30 s at most
        form = FindWindowA("TForm1", nullptr);
        if (form && !IsWindowVisible(form)) form = nullptr;  // still listing its folder
        if (!form) Sleep(100);
    }
    if (!form) {
        std::puts("no updater window");
        return 1;
    }
    char chosen[MAX_PATH] = {};
    // WM_GETTEXT itself: GetWindowText does not ask a control of another program.
    SendMessageA(GetDlgItem(form, FormLayout::kEdit5), WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(chosen));
    HWND list = GetDlgItem(form, FormLayout::kComboBox1);
    std::printf("chosen: %s\nentry: %d of %d\n", chosen, static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)) + 1,
                static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0)));
    PostMessageA(form, WM_CLOSE, 0, 0);
    return 0;
}
