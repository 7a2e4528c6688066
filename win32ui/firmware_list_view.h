#pragma once
// How the Windows firmware list shows its entries: closed, at its design
// width, an entry too long for it loses its middle so that the version at its
// end stays in view, and its tooltip holds the whole entry; opened, the list
// is as wide as its longest entry, up to the width of the screen. The list
// keeps the entries whole (an owner-drawn list with its strings), so a
// screen reader reads them whole.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "common/middle_elision.h"

namespace zemt {

// The combo box styles that let the window draw the entries.
constexpr DWORD kFirmwareListStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;

// The entry at index as the list holds it; empty for none.
std::string FirmwareEntry(HWND list, int index);

// What the closed list shows of an entry, in the list's font and the room of
// its field.
MiddleElision ClosedFirmwareText(HWND list, const std::string& entry);
std::wstring ShownText(const MiddleElision& elided);

// WM_DRAWITEM for the list: the closed field elided, the opened list whole.
void DrawFirmwareEntry(const DRAWITEMSTRUCT& item);

// After the font or the entries change: the entries' height for the font,
// and the opened list's width for its longest entry.
void FitFirmwareList(HWND list);

// A tooltip on the list that asks the window for its text
// (TTN_GETDISPINFO), so it always gives the entry chosen now.
HWND AddFirmwareTooltip(HWND window, HWND list);
// Fills in a TTN_GETDISPINFOA for the list's tooltip; false for any other tip.
bool AnswerFirmwareTooltip(HWND list, NMTTDISPINFOA& request);

}  // namespace zemt
