#include "win32ui/win32_controls.h"

#include <commctrl.h>
#include <richedit.h>
#include <uxtheme.h>  // for its types only: the DLL is loaded from the system folder

#include <algorithm>
#include <stdexcept>

#include "platform/win32/system_libraries.h"
#include "platform/win32/win32_system_text.h"
#include "app/form_layout.h"
#include "win32ui/firmware_list_view.h"
#include "words/catalogue.h"

namespace zemt {

// By message, not GetWindowText: for a window of another process that would
// give the caption it was made with, not what an edit control holds now.
Text WindowText(HWND window) {
    const auto length = static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(copied, length));
    return Utf8Of(text);
}

namespace {

// Puts the insertion point at the end of an edit control's text.
void MoveToEnd(HWND edit) {
    const int length = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
}

Text WithWindowsLineBreaks(const Text& text) {
    Text out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

void Win32LineField::SetText(const Text& text) {
    if (text == text_) return;  // the same text again would only repaint it, every silent cycle
    text_ = text;
    SetWindowTextW(edit_, WideOf(text).c_str());
}

void Win32StatusLog::AppendLine(const Text& line) {
    const std::wstring piece = WideOf((GetWindowTextLengthW(memo_) > 0 ? "\r\n" : "") + line);
    MoveToEnd(memo_);
    SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    SendMessageA(memo_, EM_SCROLLCARET, 0, 0);  // no scroll bar: keep the newest line in view
}

int Win32ProgressBar::Position() const { return static_cast<int>(SendMessageA(bar_, PBM_GETPOS, 0, 0)); }

void Win32ProgressBar::SetPosition(int position) { SendMessageA(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0); }

// The visual style's own error state where the system has one (it then
// reads back). Elsewhere, Wine among them, the bar is drawn without the
// style, which ignores a colour, in the classic look and in red.
void Win32ProgressBar::SetFailed(bool failed) {
    SendMessageA(bar_, PBM_SETSTATE, failed ? PBST_ERROR : PBST_NORMAL, 0);
    const bool styled = SendMessageA(bar_, PBM_GETSTATE, 0, 0) == PBST_ERROR;
    const bool classicRed = failed && !styled;
    // uxtheme.dll is none of Windows' known DLLs: it comes from the system folder.
    static const auto setWindowTheme = [] {
        HRESULT(WINAPI * function)(HWND, LPCWSTR, LPCWSTR) = nullptr;
        FindFunction(SystemLibrary(L"uxtheme.dll"), "SetWindowTheme", function);
        return function;
    }();
    if (setWindowTheme) setWindowTheme(bar_, classicRed ? L" " : nullptr, classicRed ? L" " : nullptr);
    // The classic look's frame is a static edge, light on the right and at
    // the bottom, and its empty part is the window's own colour: on a light
    // window neither shows where the bar ends, and at 0 % the frame is all
    // there is to see of it. The red bar has a one-pixel border of the
    // window-frame colour on all four sides instead, around the window
    // colour, and gives both back with the failure.
    const LONG_PTR style = GetWindowLongPtrA(bar_, GWL_STYLE);
    SetWindowLongPtrA(bar_, GWL_STYLE, classicRed ? style | WS_BORDER : style & ~WS_BORDER);
    if (classicRed)
        SetWindowLongPtrA(bar_, GWL_EXSTYLE,
                          GetWindowLongPtrA(bar_, GWL_EXSTYLE) & ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE));
    SendMessageA(bar_, PBM_SETBKCOLOR, 0, classicRed ? GetSysColor(COLOR_WINDOW) : CLR_DEFAULT);
    // The frame is only laid out again when told.
    SetWindowPos(bar_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    const Colour red = FormLayout::kFailedBar;
    SendMessageA(bar_, PBM_SETBARCOLOR, 0, classicRed ? RGB(red.red, red.green, red.blue) : CLR_DEFAULT);
}

void Win32FirmwareList::AddItem(const Text& entry) {
    const LRESULT added = SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideOf(entry).c_str()));
    if (added == CB_ERR || added == CB_ERRSPACE) throw std::runtime_error(Say(Message::FirmwareListFull));
    FitFirmwareList(combo_);  // the opened list as wide as its longest entry
}

Win32RawLogView::Win32RawLogView(HWND richEdit) : richEdit_(richEdit) {
    // Never cut the log at the control's 32K default, and never wrap a line.
    SendMessageA(richEdit_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendMessageA(richEdit_, EM_SETTARGETDEVICE, 0, 1);
}

void Win32RawLogView::ShowAppended(const Text& text) {
    MoveToEnd(richEdit_);
    CHARFORMATA green{};
    green.cbSize = sizeof green;
    green.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    green.dwEffects = 0;
    constexpr Colour colour = FormLayout::kRawLogText;
    green.crTextColor = RGB(colour.red, colour.green, colour.blue);
    SendMessageA(richEdit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&green));
    const Text piece = WithWindowsLineBreaks(text);
    SendMessageA(richEdit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    // Only the newest lines stay in the control (the raw log keeps them all),
    // cut a hundred at a time.
    const auto lines = static_cast<size_t>(SendMessageA(richEdit_, EM_GETLINECOUNT, 0, 0));
    if (lines > kViewLineCount + 100) {
        const LRESULT cut = SendMessageA(richEdit_, EM_LINEINDEX, static_cast<WPARAM>(lines - kViewLineCount), 0);
        SendMessageA(richEdit_, EM_SETSEL, 0, cut);
        SendMessageA(richEdit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    }
}

}  // namespace zemt
