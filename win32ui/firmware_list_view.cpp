#include "win32ui/firmware_list_view.h"

#include <commctrl.h>

#include <algorithm>

#include "app/form_layout.h"
#include "platform/win32/win32_system_text.h"

namespace zemt {

namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";
// Both the measuring and the drawing subtract this margin, so text found to fit also fits when
// drawn.
constexpr int kTextMargin = 3;  // pixels between the field's edge and its text

// A device context with the list's font selected, for measuring.
class ListFontContext {
public:
    explicit ListFontContext(HWND list) : list_(list), dc_(GetDC(list)) {
        previous_ = SelectObject(dc_, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    }
    ~ListFontContext() {
        SelectObject(dc_, previous_);
        ReleaseDC(list_, dc_);
    }
    // A copy would release the same device context a second time.
    ListFontContext(const ListFontContext&) = delete;
    ListFontContext& operator=(const ListFontContext&) = delete;
    int Width(const std::wstring& text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    int Height() const {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        return metrics.tmHeight;
    }

private:
    HWND list_;
    HDC dc_;
    HGDIOBJ previous_;
};

// The room for text in the closed field: the list less its frame and its button.
int ClosedFieldRoom(HWND list) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // A text rectangle 200 pixels wide leaves 200 - 2 * 3 = 194 for the text.
    if (GetComboBoxInfo(list, &info)) return info.rcItem.right - info.rcItem.left - 2 * kTextMargin;
    RECT client{};
    GetClientRect(list, &client);
    // Without the combo box's own measurements, the width of a vertical scroll bar stands in for
    // the button.
    return client.right - GetSystemMetrics(SM_CXVSCROLL) - 2 * kTextMargin;
}

// The width of the work area of the list's monitor.
int ScreenWidth(HWND list) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(list, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork.right - monitor.rcWork.left;
    return GetSystemMetrics(SM_CXSCREEN);
}

}  // namespace

std::string FirmwareEntry(HWND list, int index) {
    if (index < 0) return {};
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
    // The length asked for first may be more than the entry holds (the list keeps it in another code page).
    const LRESULT copied =
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(copied == CB_ERR ? 0 : std::min(static_cast<size_t>(copied), static_cast<size_t>(length)));
    return Utf8Of(entry);
}

std::wstring ShownText(const MiddleElision& elided) {
    return WideOf(elided.head) + (elided.cut ? kEllipsis : L"") + WideOf(elided.tail);
}

MiddleElision ClosedFirmwareText(HWND list, const std::string& entry) {
    const ListFontContext context(list);
    const int room = ClosedFieldRoom(list);
    return ElideMiddle(
        entry,
        [&](const Text& head, const Text& tail, bool cut) {
            // Measures the joined text, ellipsis included, rather than adding up the widths of its
            // parts.
            return context.Width(ShownText({head, tail, cut})) <= room;
        },
        false);  // the system's 8-bit code page
}

void DrawFirmwareEntry(const DRAWITEMSTRUCT& item) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool closedField = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string entry = FirmwareEntry(item.hwndItem, static_cast<int>(item.itemID));
    if (!entry.empty()) {
        const std::wstring shown = closedField ? ShownText(ClosedFirmwareText(item.hwndItem, entry)) : WideOf(entry);
        const int colour = (item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                           : selected                      ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT;
        SetTextColor(item.hDC, GetSysColor(colour));
        SetBkMode(item.hDC, TRANSPARENT);
        RECT text = item.rcItem;
        text.left += kTextMargin;
        text.right -= kTextMargin;
        DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    }
    if ((item.itemState & ODS_FOCUS) && closedField) DrawFocusRect(item.hDC, &item.rcItem);
}

void FitFirmwareList(HWND list) {
    const ListFontContext context(list);
    const int itemHeight = context.Height() + 2;
    SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);  // the closed field
    SendMessageA(list, CB_SETITEMHEIGHT, 0, itemHeight);                        // the opened list's entries
    int widest = 0;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int k = 0; k < count; ++k) widest = std::max(widest, context.Width(WideOf(FirmwareEntry(list, k))));
    RECT closed{};
    GetWindowRect(list, &closed);
    const int margins = 2 * kTextMargin + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
    const int width =
        FormLayout::OpenedListWidth(static_cast<int>(closed.right - closed.left), widest, margins, ScreenWidth(list));
    SendMessageA(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

HWND AddFirmwareTooltip(HWND window, HWND list) {
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // The first flag says that uId is a window handle; the second lets the tooltip watch the
    // list's mouse messages by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return tip;
}

bool AnswerFirmwareTooltip(HWND list, NMTTDISPINFOA& request) {
    // idFrom is a window handle only when the flag is set, so the flag is tested first.
    if (!(request.uFlags & TTF_IDISHWND) || reinterpret_cast<HWND>(request.hdr.idFrom) != list) return false;
    static std::string whole;  // the tip reads it after the answer
    // With nothing selected the text is empty, and Windows shows no tip for empty text.
    whole = FirmwareEntry(list, static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0)));
    request.lpszText = whole.data();
    request.hinst = nullptr;
    return true;
}

}  // namespace zemt
