#pragma once
// A throwaway folder made the current directory, the stand-in avrdude first
// on PATH, and a control's lines, for the Windows tests.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakes.h"

namespace zemt::testing {

class CurrentFolder {
public:
    CurrentFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // Process numbers come back under Wine, and tests in other prefixes
        // beside this one share them and the temporary folder: a name is
        // taken only by the test that made its folder.
        do
            path_ = std::string(temp) + "zemt-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(GetTickCount64()) + "-" + std::to_string(next_++);
        while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA(path_.c_str());
    }
    ~CurrentFolder() {
        SetCurrentDirectoryA(previous_);  // then remove what the test left, folders and all
        RemoveTree(path_);
    }
    void File(const std::string& name) const { std::ofstream(path_ + "\\" + name) << kGoodImage; }
    const std::string& Path() const { return path_; }

private:
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string leaf = found.cFileName;
                if (leaf == "." || leaf == "..") continue;
                const std::string name = folder + "\\" + leaf;
                SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(name);
                else
                    DeleteFileA(name.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

    static inline int next_ = 0;
    std::string path_;
    char previous_[MAX_PATH] = {};
};

inline void PutStandInFirstOnPath() {
    static bool done = false;
    if (done) return;
    done = true;
    char path[32767];
    GetEnvironmentVariableA("PATH", path, sizeof path);
    std::string standIn = ZEMT_STAND_IN_DIR;
    for (char& c : standIn)
        if (c == '/') c = '\\';
    // Wine sees the build folder through its Z: drive.
    SetEnvironmentVariableA("PATH", ("Z:" + standIn + ";" + path).c_str());
}

// A control's text, cut at its CR LF line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

inline std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

// The bar shows a failure: in the visual style's error state, or, where
// there is none (Wine), drawn classic in the failure red.
// How far each side of a control stands out from the window around it, as
// the screen shows it: for each side (left, top, right, bottom) the least,
// over the side's outermost line of pixels, of the largest difference in
// red, green or blue from the window's background just outside the control
// (0 to 255). A side that cannot be told from the window gives 0 or little
// more. The control's window is shown and painted first.
inline std::array<int, 4> EdgeContrast(HWND control) {
    HWND window = GetAncestor(control, GA_ROOT);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
    GdiFlush();
    Sleep(300);  // the X server shows what was drawn
    RECT rect{};
    GetWindowRect(control, &rect);
    const int margin = 3, width = rect.right - rect.left + 2 * margin, height = rect.bottom - rect.top + 2 * margin;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP image = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, image);
    BitBlt(memory, 0, 0, width, height, screen, rect.left - margin, rect.top - margin, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; };
    const auto difference = [](uint32_t a, uint32_t b) {
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest = std::max(largest,
                               std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return largest;
    };
    const int left = margin, top = margin, right = width - margin - 1, bottom = height - margin - 1;
    const uint32_t background = at(0, height / 2);
    std::array<int, 4> contrast{255, 255, 255, 255};
    for (int y = top + 1; y < bottom; ++y) {
        contrast[0] = std::min(contrast[0], difference(at(left, y), background));
        contrast[2] = std::min(contrast[2], difference(at(right, y), background));
    }
    for (int x = left + 1; x < right; ++x) {
        contrast[1] = std::min(contrast[1], difference(at(x, top), background));
        contrast[3] = std::min(contrast[3], difference(at(x, bottom), background));
    }
    SelectObject(memory, previous);
    DeleteObject(image);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return contrast;
}

// The DPI the system gives a window: GetDpiForWindow where the system has
// it (Windows 10, Wine), else the screen's.
inline int SystemDpiOf(HWND window) {
    using Function = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow) return static_cast<int>(getDpiForWindow(window));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

inline bool BarShowsFailure(HWND bar) {
    return SendMessageA(bar, PBM_GETSTATE, 0, 0) == PBST_ERROR ||
           static_cast<COLORREF>(SendMessageA(bar, PBM_GETBARCOLOR, 0, 0)) == RGB(204, 0, 0);
}

}  // namespace zemt::testing
