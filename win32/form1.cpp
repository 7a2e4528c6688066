/*
 * Builds the main window out of native controls and routes its messages to the form logic held in
 * form_. The constructor registers the window class, makes the fonts, derives a scale from the
 * font's height, creates the controls from FormLayout::kControls, wraps some of them in views, and
 * creates form_ last, from those views and the services. Window messages enter through
 * WindowProcedure, which finds the object in the window's user data and passes them to Handle. A
 * quit message met while messages are pumped during a button click is remembered and posted again
 * afterwards.
 */
#include "win32/form1.h"

#include <commctrl.h>
#include <richedit.h>


#include "app/application_title.h"

namespace zemt {

namespace {

constexpr char kFormClass[] = "TForm1";
constexpr char kApplicationClass[] = "TApplication";
constexpr int kComboItemHeight = 13;

// Each kind of control as the native class and styles that draw it.
struct NativeKind {
    const char* className;
    DWORD style;
    DWORD extendedStyle;
};

// The last return serves a value that matches no case, so the caller gets a usable window class
// whatever the kind.
NativeKind NativeKindOf(ControlKind kind) {
    constexpr DWORD kHiddenEdit = ES_AUTOHSCROLL | ES_READONLY;  // outside the visible area: no focus, no keys
    switch (kind) {
        case ControlKind::Button: return {"BUTTON", BS_PUSHBUTTON, 0};
        case ControlKind::RichEdit:
            return {"RICHEDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                    WS_EX_CLIENTEDGE};
        case ControlKind::Edit: return {"EDIT", kHiddenEdit, WS_EX_CLIENTEDGE};
        case ControlKind::Label: return {"STATIC", SS_LEFT, 0};
        case ControlKind::ProgressBar: return {PROGRESS_CLASSA, 0, 0};
        case ControlKind::Memo: return {"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
        case ControlKind::ComboBox: return {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 0};
    }
    return {"STATIC", 0, 0};
}

// A negative height asks for characters 11 units high without the internal leading; a positive 11
// would mean the whole cell and give smaller text.
HFONT MakeFont(int weight) {
    return CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

int TextHeight(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    // The earlier font goes back before the release, because a font still selected into a device
    // context can't be deleted.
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

// A class name can be registered once per module, so the flag makes later calls return at once.
// This has to run before any control is made: the progress bar and "RICHEDIT" classes exist only
// after the two library calls here.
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
    // Windows expects a system colour given as a class brush to be its index plus one, so that
    // index zero is not mistaken for no brush.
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
            // Returning without DefWindowProcA keeps this window alive, since the default handling
            // of WM_CLOSE would destroy it before the form had its say.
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

// Empties the thread's queue without waiting, so a long task can call it repeatedly to keep the
// window responsive. PM_REMOVE takes WM_QUIT out of the queue too, where the main loop would no
// longer see it; hence the flag and the code, which Handle reads after the click.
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
    // The call returns only when the box is dismissed. Until then MessageBoxA runs its own message
    // loop, so this thread's windows still receive messages.
    MessageBoxA(owner_, message.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// The window is visible but has no size, which gives the program a taskbar button with nothing on
// the screen. On a 1920 by 1080 screen it sits at 960, 540.
HWND CreateApplicationWindow(const Text& title) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterApplicationClass(instance);
    return CreateWindowExA(0, kApplicationClass, title.c_str(),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, GetSystemMetrics(SM_CXSCREEN) / 2,
                           GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance, nullptr);
}

// Needs window_, scale_ and both fonts to be set. The layout's measures are in design units and
// each is scaled separately on its way to CreateWindowExA.
HWND Form1::MakeControl(const ControlLayout& layout) {
    const auto scaled = [this](int value) { return FormLayout::Scaled(value, scale_); };
    const NativeKind native = NativeKindOf(layout.kind);
    const bool bold = layout.kind == ControlKind::Label;
    // The drop-down list's height is that of its opened list.
    const int height = layout.kind == ControlKind::ComboBox
                           ? layout.height + FormLayout::kComboRows * kComboItemHeight + 2
                           : layout.height;
    const Text caption(layout.caption);
    HWND control = CreateWindowExA(native.extendedStyle, native.className, caption.c_str(),
                                   WS_CHILD | WS_VISIBLE | native.style | (layout.tabStop ? WS_TABSTOP : 0),
                                   scaled(layout.left), scaled(layout.top), scaled(layout.width), scaled(height),
                                   window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)),
                                   GetModuleHandleA(nullptr), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? boldFont_ : font_), FALSE);
    if (bold) {  // labels size themselves to their text
        // The measured size is in pixels already, so it is not scaled, and it replaces the
        // layout's width and height while the position stays.
        const SIZE size = TextExtent(boldFont_, caption.c_str());
        SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    return control;
}

Form1::Form1(HWND owner, ChildLauncher* launcher) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterFormClass(instance, &Form1::WindowProcedure);
    font_ = MakeFont(FW_NORMAL);
    boldFont_ = MakeFont(FW_BOLD);
    // The scale comes from the font as Windows really delivers it, and must be known before the
    // frame and the controls are sized.
    scale_ = FormLayout::Scale(TextHeight(font_));
    const auto scaled = [this](int value) { return FormLayout::Scaled(value, scale_); };

    // A fixed dialog frame: caption and close button, no icon, no resizing.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, scaled(FormLayout::kClientWidth), scaled(FormLayout::kClientHeight)};
    // Grows the client rectangle outwards by the frame, so left and top turn negative and the
    // window's size is a difference. If 400 by 300 became (-3, -22, 403, 303), the window would be
    // 406 by 325.
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    // The last argument hands this object to WindowProcedure, which stores it during WM_NCCREATE,
    // before this call returns.
    window_ = CreateWindowExA(extendedStyle, kFormClass, kFormCaption.c_str(), style, FormLayout::kLeft,
                              FormLayout::kTop, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                              instance, this);
    // FALSE gives the window its own copy of the system menu, so the deletions touch no other
    // window.
    HMENU systemMenu = GetSystemMenu(window_, FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(systemMenu, command, MF_BYCOMMAND);

    // Creation order is also the order in which Tab visits the controls, so the order of the table
    // matters.
    for (const ControlLayout& layout : FormLayout::kControls) MakeControl(layout);
    HWND richEdit1 = Control(kRichEdit1), progressBar1 = Control(kProgressBar1), memo1 = Control(kMemo1);
    HWND button1 = Control(kButton1);
    SendMessageA(progressBar1, PBM_SETRANGE32, 0, 100);
    SendMessageA(progressBar1, PBM_SETPOS, 0, 0);
    // Zero raises the memo's text limit from the default of about 30,000 characters to the
    // control's maximum.
    SendMessageA(memo1, EM_SETLIMITTEXT, 0, 0);

    rawLogView_ = std::make_unique<Win32RawLogView>(richEdit1);
    rawLog_.SetView(rawLogView_.get());
    button_ = std::make_unique<Win32PushButton>(button1);
    firmwareList_ = std::make_unique<Win32FirmwareList>(Control(kComboBox1));
    lineIndexField_ = std::make_unique<Win32LineField>(Control(kEdit2));
    barField_ = std::make_unique<Win32LineField>(Control(kEdit4));
    versionField_ = std::make_unique<Win32LineField>(Control(kEdit5));
    bar_ = std::make_unique<Win32ProgressBar>(progressBar1);
    statusLog_ = std::make_unique<Win32StatusLog>(memo1);
    pump_ = std::make_unique<Win32MessagePump>(window_);

    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Comes after the views and the pump because it dereferences them. Until form_ is set, Handle
    // leaves every message to Windows, so notifications sent while the controls are being set up
    // never reach the form logic. A null launcher selects the platform's own.
    form_ = std::make_unique<TForm1>(
        FormControls{*button_, *firmwareList_, rawLog_, *lineIndexField_, *barField_, *versionField_, *bar_,
                     *statusLog_},
        FormServices{directorySearch_, fileProbe_, launcher ? *launcher : platformLauncher_, *pump_, errorBox_,
                     *this, ApplicationTitle(path)});
    SetFocus(button1);
    form_->OnCreate();
}

// The window may be gone already, for instance when the user closed it. Otherwise its link to this
// object is cut first, so that WM_DESTROY doesn't reach Handle and post a quit message during
// destruction. The fonts go last, as the controls don't own them but use them until they are
// destroyed.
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
        // Handle uses window_, and messages arrive before CreateWindowExA has returned the handle,
        // so it is set here already.
        form->window_ = window;
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The user data is null before WM_NCCREATE and after the destructor clears it; the default
    // procedure answers then.
    return form ? form->Handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!form_) return DefWindowProcA(window_, message, wParam, lParam);  // still being built
    switch (message) {
        case WM_COMMAND: {
            // The low word names the control and the high word says what happened to it. Other
            // notifications are dropped.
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
            // A refusal from CloseQuery leaves the window open. Otherwise destruction leads to
            // WM_DESTROY, whose quit message ends the message loop.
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
