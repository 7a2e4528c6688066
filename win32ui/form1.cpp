#include "win32ui/form1.h"

#include <commctrl.h>
#include <richedit.h>

#include <utility>

#include "platform/win32/system_libraries.h"
#include "win32ui/accessible_names.h"
#include "win32ui/firmware_list_view.h"
#include "platform/win32/win32_system_text.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr int kComboItemHeight = 13;

// Each kind of control as the native class and styles that draw it.
struct NativeKind {
    const char* className;
    DWORD style;
    DWORD extendedStyle;
};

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
        case ControlKind::ComboBox: return {"COMBOBOX", kFirmwareListStyle, 0};
    }
    return {"STATIC", 0, 0};
}

HFONT MakeFont(int dpi, int weight) {
    return CreateFontA(FormLayout::FontHeightForDpi(dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       "MS Sans Serif");
}

// A function of a newer Windows than 7, looked up when it is there.
template <typename Function>
Function NewerUser32Function(const char* name) {
    const FARPROC found = GetProcAddress(GetModuleHandleA("user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The DPI the window is shown at: its monitor's (Windows 10 and later), else the system's.
int WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = NewerUser32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : FormLayout::kDesignDpi;
}

// The outer size for a client area, with the frame drawn at the given DPI.
SIZE FrameSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle, int dpi) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = NewerUser32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, extendedStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE TextExtent(HFONT font, const Text& text) {
    const std::wstring wide = WideOf(text);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE size{};
    GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size;
}

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Neither is one of Windows' known DLLs: both come from the system folder.
    INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    BOOL(WINAPI * initCommonControls)(const INITCOMMONCONTROLSEX*) = nullptr;
    if (FindFunction(SystemLibrary(L"comctl32.dll"), "InitCommonControlsEx", initCommonControls))
        initCommonControls(&common);
    SystemLibrary(L"riched32.dll");  // the Rich Edit 1.0 control, class "RICHEDIT"

    WNDCLASSA form{};
    form.lpfnWndProc = procedure;
    form.hInstance = instance;
    form.hCursor = LoadCursor(nullptr, IDC_ARROW);
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassA(&form);
}

}  // namespace

void Win32ErrorBox::Show(const Text& caption, const Text& message) {
    MessageBoxW(owner_, WideOf(message).c_str(), WideOf(caption).c_str(), MB_OK | MB_ICONERROR);
}

HWND Form1::MakeControl(const ControlLayout& layout) {
    const NativeKind native = NativeKindOf(layout.kind);
    const Text caption = FormLayout::CaptionOf(static_cast<FormLayout::Id>(layout.id));
    // Placed and given its font by ApplyDpi. A control outside the client
    // area is never seen: not visible, a screen reader passes it by too.
    const DWORD visible = FormLayout::IsOutsideClientArea(layout) ? 0 : WS_VISIBLE;
    HWND control =
        CreateWindowExA(native.extendedStyle, native.className, "",
                        WS_CHILD | visible | native.style | (layout.tabStop ? WS_TABSTOP : 0), 0, 0, 0, 0, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), GetModuleHandleA(nullptr), nullptr);
    if (control && !caption.empty()) SetWindowTextW(control, WideOf(caption).c_str());
    return control;
}

// Lays the window out for a DPI: the client area, every control and the font
// scaled by DPI over 96. Where is the window's top-left corner, or null for
// where it stands.
void Form1::ApplyDpi(int dpi, const POINT* where) {
    dpi_ = dpi;
    scale_ = FormLayout::ScaleForDpi(dpi);
    const auto scaled = [this](int value) { return FormLayout::Scaled(value, scale_); };
    HFONT oldFont = font_, oldBoldFont = boldFont_;
    font_ = MakeFont(dpi, FW_NORMAL);
    boldFont_ = MakeFont(dpi, FW_BOLD);

    const SIZE outer = FrameSizeFor(scaled(FormLayout::kClientWidth), scaled(FormLayout::kClientHeight),
                                    static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE)),
                                    static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE)), dpi);
    RECT now{};
    GetWindowRect(window_, &now);
    const POINT corner = where ? *where : POINT{now.left, now.top};
    SetWindowPos(window_, nullptr, corner.x, corner.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame as it is really drawn may differ from the system's figures
    // (a DPI change still on its way, another theme): the client area decides.
    RECT client{};
    GetClientRect(window_, &client);
    const int wrongWidth = client.right - scaled(FormLayout::kClientWidth);
    const int wrongHeight = client.bottom - scaled(FormLayout::kClientHeight);
    if (wrongWidth != 0 || wrongHeight != 0)
        SetWindowPos(window_, nullptr, 0, 0, outer.cx - wrongWidth, outer.cy - wrongHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    for (const ControlLayout& layout : FormLayout::kControls) {
        HWND control = Control(static_cast<ControlId>(layout.id));
        const bool bold = layout.kind == ControlKind::Label;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(bold ? boldFont_ : font_), TRUE);
        // The drop-down list's height is that of its opened list.
        int width = scaled(layout.width);
        int height = layout.kind == ControlKind::ComboBox
                         ? scaled(layout.height + FormLayout::kComboRows * kComboItemHeight + 2)
                         : scaled(layout.height);
        if (bold) {  // labels size themselves to their text
            const Text caption = FormLayout::CaptionOf(static_cast<FormLayout::Id>(layout.id));
            const SIZE size = TextExtent(boldFont_, caption);
            width = size.cx;
            height = size.cy;
        }
        SetWindowPos(control, nullptr, scaled(layout.left), scaled(layout.top), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitFirmwareList(Control(kComboBox1));  // its entries' height and opened width follow the font
    if (oldFont) DeleteObject(oldFont);
    if (oldBoldFont) DeleteObject(oldBoldFont);
}

Form1::Form1(HWND owner, std::optional<Text> openedPath) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterFormClass(instance, &Form1::WindowProcedure);

    // A fixed dialog frame: caption and close button, no icon, no resizing.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    window_ = CreateWindowExA(extendedStyle, kFormClass, "", style, FormLayout::kLeft, FormLayout::kTop, 0, 0, owner,
                              nullptr, instance, this);
    SetWindowTextW(window_, WideOf(FormCaption()).c_str());
    HMENU systemMenu = GetSystemMenu(window_, FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(systemMenu, command, MF_BYCOMMAND);

    for (const ControlLayout& layout : FormLayout::kControls) MakeControl(layout);
    const POINT designCorner{FormLayout::kLeft, FormLayout::kTop};
    ApplyDpi(WindowDpi(window_), &designCorner);
    NameControlsForScreenReaders(window_);
    HWND progressBar1 = Control(kProgressBar1);
    SendMessageA(progressBar1, PBM_SETRANGE32, kBarMinimum, kBarMaximum);
    SendMessageA(progressBar1, PBM_SETPOS, 0, 0);
    SendMessageA(Control(kMemo1), EM_SETLIMITTEXT, 0, 0);
    AddFirmwareTooltip(window_, Control(kComboBox1));

    pump_ = std::make_unique<Win32MessagePump>(window_);
    parts_ = std::make_unique<FormAssembly<Win32Kit>>([this](ControlId id) { return Control(id); },
                                                      FormFrontEnd{.pump = *pump_,
                                                                   .errorBox = errorBox_,
                                                                   .window = *this,
                                                                   .applicationTitle = RunningProgramTitle(),
                                                                   .openedPath = std::move(openedPath),
                                                                   .indicator = taskbar_,
                                                                   .wait = wait_});
    if (owner && TaskbarButtonCreated(owner)) ConnectSystemTaskbar();  // the button came first
    SetFocus(Control(kButton1));
    Behaviour().OnCreate();
}

Form1::~Form1() {
    if (IsWindow(window_)) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
    DeleteObject(boldFont_);
}

HWND Form1::TaskbarButton() const {
    HWND owner = GetWindow(window_, GW_OWNER);
    return owner ? owner : window_;
}

void Form1::ConnectSystemTaskbar() {
    if (ITaskbarList3* list = TaskbarProgress::SystemList()) {
        ConnectTaskbar(list);
        list->Release();
    }
}

// The taskbar button flashes until the window comes to the front.
void Form1::RequestAttention() {
    FLASHWINFO flash{sizeof flash, TaskbarButton(), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
}

// A log-off or shut-down waits while an update runs, and says why.
void Form1::SetUpdateRunning(bool running) {
    updateRunning_ = running;
    if (running)
        ShutdownBlockReasonCreate(window_, WideOf(Say(Message::UpdateRunningReason)).c_str());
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
    // The firmware list is drawn by the window, from its creation on.
    if (message == WM_MEASUREITEM && wParam == kComboBox1) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kComboItemHeight + 2;  // until its font comes
        return TRUE;
    }
    if (message == WM_DRAWITEM && wParam == kComboBox1) {
        DrawFirmwareEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (!parts_) return DefWindowProcA(window_, message, wParam, lParam);  // still being built
    if (message == TaskbarProgress::ButtonCreatedMessage()) {              // forwarded by the application's window
        ConnectSystemTaskbar();
        return 0;
    }
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == kButton1 && code == BN_CLICKED) {
                Behaviour().OnButton1Click();
                if (pump_->QuitNoted()) PostQuitMessage(pump_->QuitCode());  // hand it back to the main loop
            } else if (id == kComboBox1 && code == CBN_SELCHANGE) {
                Behaviour().OnComboBox1Change();
            }
            return 0;
        }
        case WM_CLOSE:
            if (Behaviour().CloseQuery()) DestroyWindow(window_);
            return 0;
        case WM_NOTIFY: {
            auto* notice = reinterpret_cast<NMHDR*>(lParam);
            if (notice->code == TTN_GETDISPINFOA)
                AnswerFirmwareTooltip(Control(kComboBox1), *reinterpret_cast<NMTTDISPINFOA*>(lParam));
            return 0;
        }
        case WM_DEVICECHANGE:  // a USB device came or went
            Behaviour().OnProgrammerChange();
            return TRUE;
        case WM_QUERYENDSESSION: return updateRunning_ ? FALSE : TRUE;
        case WM_DPICHANGED: {  // moved to a monitor of another DPI, or its scale changed
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            const POINT corner{suggested->left, suggested->top};
            ApplyDpi(LOWORD(wParam), &corner);
            return 0;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window_, message, wParam, lParam);
    }
}

}  // namespace zemt
