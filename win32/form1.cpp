#include "win32/form1.h"

#include <commctrl.h>
#include <richedit.h>

#include <cmath>

#include "app/application_title.h"

namespace zemt {

namespace {

constexpr char kFormClass[] = "TForm1";
constexpr char kApplicationClass[] = "TApplication";
// The window's layout is given in pixels for a font 13 pixels high.
constexpr double kDesignTextHeight = 13.0;
constexpr int kLeft = 335, kTop = 220, kClientWidth = 437, kClientHeight = 245;
constexpr int kComboRows = 8, kComboItemHeight = 13;

HFONT MakeFont(int weight) {
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

int TextHeight(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

SIZE TextExtent(HFONT font, const char* text) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32A(screen, text, lstrlenA(text), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    LoadLibraryA("riched32.dll");  // the Rich Edit 1.0 control, class "RICHEDIT"

    WNDCLASSA form{};
    form.lpfnWndProc = procedure;
    form.hInstance = instance;
    form.hCursor = LoadCursor(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassA(&form);
}

void RegisterApplicationClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WNDCLASSA application{};
    application.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE) {  // Close from the taskbar button: ask the main window
            if (HWND form = FindWindowExA(nullptr, nullptr, kFormClass, nullptr)) PostMessageA(form, WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    };
    application.hInstance = instance;
    application.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    application.lpszClassName = kApplicationClass;
    RegisterClassA(&application);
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
        if (IsDialogMessageA(dialog_, &message)) continue;  // Tab between the controls
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Win32ErrorBox::Show(const Text& caption, const Text& message) {
    MessageBoxA(owner_, message.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

HWND CreateApplicationWindow(const Text& title) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterApplicationClass(instance);
    return CreateWindowExA(0, kApplicationClass, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, GetSystemMetrics(SM_CXSCREEN) / 2,
                           GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance, nullptr);
}

HWND Form1::Place(const char* className, const char* text, DWORD style, DWORD extendedStyle, ControlId id,
                  int left, int top, int width, int height, HFONT font) {
    const auto scaled = [this](int value) { return static_cast<int>(std::lround(value * scale_)); };
    HWND control = CreateWindowExA(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, scaled(left),
                                   scaled(top), scaled(width), scaled(height), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                   nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

Form1::Form1(HWND owner, ChildLauncher* launcher) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterFormClass(instance, &Form1::WindowProcedure);
    font_ = MakeFont(FW_NORMAL);
    boldFont_ = MakeFont(FW_BOLD);
    scale_ = TextHeight(font_) / kDesignTextHeight;
    const auto scaled = [this](int value) { return static_cast<int>(std::lround(value * scale_)); };

    // A fixed dialog frame: caption and close button, no icon, no resizing.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    window_ = CreateWindowExA(extendedStyle, kFormClass, kFormCaption.c_str(), style, kLeft, kTop,
                              frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
    HMENU systemMenu = GetSystemMenu(window_, FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(systemMenu, command, MF_BYCOMMAND);

    constexpr DWORD kHiddenEdit = ES_AUTOHSCROLL | ES_READONLY;  // outside the visible area: no focus, no keys
    HWND button1 = Place("BUTTON", "Update ZEMT Riro", BS_PUSHBUTTON | WS_TABSTOP, 0, kButton1, 280, 24, 145, 23, font_);
    HWND richEdit1 = Place("RICHEDIT", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                           WS_EX_CLIENTEDGE, kRichEdit1, 24, 392, 401, 65, font_);
    Place("EDIT", "Edit1", kHiddenEdit, WS_EX_CLIENTEDGE, kEdit1, 632, 112, 121, 21, font_);
    const SIZE logSize = TextExtent(boldFont_, "Log:");
    Place("STATIC", "Log:", SS_LEFT, 0, kLabel1, 16, 48, 26, 13, boldFont_);
    HWND edit2 = Place("EDIT", "Edit2", kHiddenEdit, WS_EX_CLIENTEDGE, kEdit2, 296, 328, 121, 21, font_);
    Place("EDIT", "Edit3", kHiddenEdit, WS_EX_CLIENTEDGE, kEdit3, 16, 328, 217, 21, font_);
    HWND edit4 = Place("EDIT", "Edit4", kHiddenEdit, WS_EX_CLIENTEDGE, kEdit4, 24, 272, 409, 21, font_);
    HWND progressBar1 = Place(PROGRESS_CLASSA, "", 0, 0, kProgressBar1, 16, 208, 409, 25, font_);
    const SIZE progressSize = TextExtent(boldFont_, "Progress:");
    Place("STATIC", "Progress:", SS_LEFT, 0, kLabel2, 16, 192, 54, 13, boldFont_);
    HWND memo1 = Place("EDIT", "", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE,
                       kMemo1, 16, 64, 409, 121, font_);
    HWND comboBox1 = Place("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, kComboBox1, 128, 25, 137,
                           21 + kComboRows * kComboItemHeight + 2, font_);
    HWND edit5 = Place("EDIT", "Edit5", kHiddenEdit, WS_EX_CLIENTEDGE, kEdit5, 24, 352, 121, 21, font_);

    // The labels size themselves to their text.
    SetWindowPos(Control(kLabel1), nullptr, 0, 0, logSize.cx, logSize.cy, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(Control(kLabel2), nullptr, 0, 0, progressSize.cx, progressSize.cy, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(progressBar1, PBM_SETRANGE32, 0, 100);
    SendMessageA(progressBar1, PBM_SETPOS, 0, 0);
    SendMessageA(memo1, EM_SETLIMITTEXT, 0, 0);

    rawLogView_ = std::make_unique<Win32RawLogView>(richEdit1);
    rawLog_.SetView(rawLogView_.get());
    button_ = std::make_unique<Win32PushButton>(button1);
    firmwareList_ = std::make_unique<Win32FirmwareList>(comboBox1);
    lineIndexField_ = std::make_unique<Win32LineField>(edit2);
    barField_ = std::make_unique<Win32LineField>(edit4);
    versionField_ = std::make_unique<Win32LineField>(edit5);
    bar_ = std::make_unique<Win32ProgressBar>(progressBar1);
    statusLog_ = std::make_unique<Win32StatusLog>(memo1);
    pump_ = std::make_unique<Win32MessagePump>(window_);

    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    form_ = std::make_unique<TForm1>(
        FormControls{*button_, *firmwareList_, rawLog_, *lineIndexField_, *barField_, *versionField_, *bar_,
                     *statusLog_},
        FormServices{directorySearch_, fileProbe_, launcher ? *launcher : platformLauncher_, *pump_, errorBox_,
                     *this, ApplicationTitle(path)});
    SetFocus(button1);
    form_->OnCreate();
}

Form1::~Form1() {
    if (IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
    DeleteObject(boldFont_);
}

// A log-off or shut-down waits while an update runs, and says why.
void Form1::UpdateRunning(bool running) {
    updateRunning_ = running;
    if (running)
        ShutdownBlockReasonCreate(window_, L"A firmware update is running");
    else
        ShutdownBlockReasonDestroy(window_);
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_ = window;
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return form ? form->Handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!form_) return DefWindowProcA(window_, message, wParam, lParam);  // still being built
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == kButton1 && code == BN_CLICKED) {
                form_->OnButton1Click();
                if (pump_->QuitNoted()) PostQuitMessage(pump_->QuitCode());  // hand it back to the main loop
            } else if (id == kComboBox1 && code == CBN_SELCHANGE) {
                form_->OnComboBox1Change();
            }
            return 0;
        }
        case WM_CLOSE:
            if (form_->CloseQuery()) DestroyWindow(window_);
            return 0;
        case WM_QUERYENDSESSION:
            return updateRunning_ ? FALSE : TRUE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window_, message, wParam, lParam);
    }
}

}  // namespace zemt
