#include "win32ui/updater_application.h"

#include <shellapi.h>

#include "app/application_title.h"
#include "win32ui/form1.h"
#include "platform/win32/system_libraries.h"
#include "platform/win32/win32_system_text.h"
#include "platform/win32/win32_user_language.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr char kApplicationClass[] = "TApplication";
// Set on the application's window once its taskbar button is there.
constexpr char kButtonCreatedProperty[] = "ZemtTaskbarButtonCreated";
constexpr int kProgramIcon = 1;  // the resource of the program's icon

// The form this program's application window owns. Only this program's
// windows are looked at: another updater's form is not ours to close.
HWND OwnedForm(HWND application) {
    struct Search {
        HWND application;
        HWND form = nullptr;
    } search{application};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(data);
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpA(name, kFormClass) != 0 || GetWindow(window, GW_OWNER) != found.application) return TRUE;
            found.form = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.form;
}

// The program's icon at the size the system shows it at (its DPI's), or null.
HICON ProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
}

void RegisterApplicationClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSEXA application{};
    application.cbSize = sizeof application;
    application.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE) {  // Close from the taskbar button: ask the main window
            if (HWND form = OwnedForm(window)) PostMessageA(form, WM_CLOSE, 0, 0);
            return 0;
        }
        if (message == TaskbarProgress::ButtonCreatedMessage()) {  // the form shows its runs there now
            SetPropA(window, kButtonCreatedProperty, reinterpret_cast<HANDLE>(1));
            if (HWND form = OwnedForm(window)) PostMessageA(form, message, 0, 0);
            return 0;
        }
        if (message == WM_NCDESTROY)
            RemovePropA(window, kButtonCreatedProperty);  // a window's own properties go with it
        return DefWindowProcA(window, message, wParam, lParam);
    };
    application.hInstance = instance;
    // The program's own icon on the taskbar button; Windows' generic one
    // only for a program without it.
    application.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    application.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    if (!application.hIcon) application.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    application.lpszClassName = kApplicationClass;
    RegisterClassExA(&application);
}

}  // namespace

void Win32MessagePump::ProcessMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitNoted_ = true;
            quitCode_ = static_cast<int>(message.wParam);
            continue;
        }
        DispatchMessageTo(dialog_, message);
    }
}

void DispatchMessageTo(HWND dialog, MSG& message) {
    if (IsDialogMessageA(dialog, &message)) return;  // Tab between the controls
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

std::optional<Text> OpenedPathArgument() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return std::nullopt;
    std::optional<Text> opened;
    if (count > 1) {
        const int size = WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            Text path(static_cast<size_t>(size), '\0');
            WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, path.data(), size, nullptr, nullptr);
            path.resize(static_cast<size_t>(size) - 1);
            opened = path;
        }
    }
    LocalFree(arguments);
    return opened;
}

Text RunningProgramTitle() { return ApplicationTitle(OwnProgramPath()); }

bool TaskbarButtonCreated(HWND application) { return GetPropA(application, kButtonCreatedProperty) != nullptr; }

HWND CreateApplicationWindow(const Text& title) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterApplicationClass(instance);
    HWND application = CreateWindowExA(0, kApplicationClass, title.c_str(),
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                                       GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                       nullptr, nullptr, instance, nullptr);
    // The window's own icons, which the taskbar and Alt+Tab take first.
    if (HICON big = ProgramIcon(SM_CXICON, SM_CYICON))
        SendMessageA(application, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = ProgramIcon(SM_CXSMICON, SM_CYSMICON))
        SendMessageA(application, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return application;
}

int RunUpdater() {
    LoadDllsFromTheSystemOnly();
    UseLanguage(Win32UserLanguage());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the taskbar's progress is a COM object
    {
        HWND application = CreateApplicationWindow(RunningProgramTitle());
        Form1 form1(application, OpenedPathArgument());
        ShowWindow(form1.Handle(), SW_SHOWNORMAL);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageTo(form1.Handle(), message);
        DestroyWindow(application);
    }  // the form, and its hold on the taskbar, end before COM does
    CoUninitialize();
    return 0;
}

}  // namespace zemt
