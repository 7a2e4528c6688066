#pragma once
// A throwaway folder made the current directory, the stand-in avrdude first
// on PATH, and a control's lines, for the Windows tests.
#include <windows.h>

#include <commctrl.h>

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
        // Process numbers come back under Wine: the tick count keeps names apart.
        path_ = std::string(temp) + "zemt-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64()) + "-" + std::to_string(next_++);
        CreateDirectoryA(path_.c_str(), nullptr);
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
// A bar at 0 % shows nothing but its frame: the classic look's edge, around
// a client area smaller than the bar, or the visual style's own.
inline bool BarHasAFrame(HWND bar) {
    RECT window{}, client{};
    GetWindowRect(bar, &window);
    GetClientRect(bar, &client);
    const bool edge = client.right < window.right - window.left && client.bottom < window.bottom - window.top;
    return edge || SendMessageA(bar, PBM_GETSTATE, 0, 0) == PBST_ERROR;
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
