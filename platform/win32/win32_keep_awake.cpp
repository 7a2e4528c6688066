/*
 * Ties a system-required request and a hidden window to one object's lifetime. Hold makes the
 * object; a suspend broadcast reaches PowerWindowProc, which finds the callback through the
 * pointer in the window's user data. Without a window the request still stands, but no suspend is
 * reported.
 */
#include "platform/win32/win32_keep_awake.h"

#include <windows.h>

#include <utility>

namespace zemt {

const wchar_t kPowerWindowClass[] = L"ZEMT Riro Firmware Updater power";

namespace {

// Broadcasts reach top-level windows only, never a message-only one: the
// hold's window is top-level, and never shown.
LRESULT CALLBACK PowerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_POWERBROADCAST && wParam == PBT_APMSUSPEND) {
        auto* wentToSleep = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (wentToSleep && *wentToSleep) (*wentToSleep)();
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakePowerWindow(std::function<void()>* wentToSleep) {
    // Registered once per process, since a second registration of the same name would fail; a
    // failed first try is kept too.
    static const ATOM registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PowerWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kPowerWindowClass;
        return RegisterClassW(&windowClass);
    }();
    if (!registered) return nullptr;
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kPowerWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(wentToSleep));
    return window;
}

class Win32AwakeHold : public AwakeHold {
public:
    explicit Win32AwakeHold(std::function<void()> wentToSleep)
        : wentToSleep_(std::move(wentToSleep)), window_(MakePowerWindow(&wentToSleep_)) {
        SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    }
    ~Win32AwakeHold() override {
        // ES_CONTINUOUS alone clears the request. Both it and DestroyWindow act for the calling
        // thread, so the hold must go on the thread that made it.
        SetThreadExecutionState(ES_CONTINUOUS);
        if (window_) DestroyWindow(window_);
    }
    Win32AwakeHold(const Win32AwakeHold&) = delete;
    Win32AwakeHold& operator=(const Win32AwakeHold&) = delete;

private:
    // Declared before window_, whose creation stores this member's address: it must be constructed
    // first.
    std::function<void()> wentToSleep_;
    HWND window_;
};

}  // namespace

std::unique_ptr<AwakeHold> Win32KeepAwake::Hold(const Text&, std::function<void()> wentToSleep) {
    return std::make_unique<Win32AwakeHold>(std::move(wentToSleep));
}

}  // namespace zemt
