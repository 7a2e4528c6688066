#pragma once
// The updater as a program on Windows: the application's window, which
// carries the taskbar button, the message pump, the argument read, and the
// message loop around the one Form1.
#include <windows.h>

#include <optional>

#include "ports/front_end_ports.h"

namespace zemt {

// The window class of Form1, by which the application's window finds its form.
inline constexpr char kFormClass[] = "TForm1";

// One pass over the waiting messages. A quit message is noted, not dispatched.
class Win32MessagePump : public MessagePump {
public:
    explicit Win32MessagePump(HWND dialog) : dialog_(dialog) {}
    void ProcessMessages() override;
    bool QuitNoted() const { return quitNoted_; }
    int QuitCode() const { return quitCode_; }

private:
    HWND dialog_;
    bool quitNoted_ = false;
    int quitCode_ = 0;
};

// The application's own window: zero-sized, it carries the taskbar button
// with the application title and the program's icon, and owns Form1.
HWND CreateApplicationWindow(const Text& title);
// Whether the application's window has its taskbar button yet.
bool TaskbarButtonCreated(HWND application);

// The application title, from the running program's own file name.
Text RunningProgramTitle();

// The program's one argument, if any, read as Unicode and given as Text
// (UTF-8, as common/text.h states).
std::optional<Text> OpenedPathArgument();

// Hands one message on, as the message loop and the run's pass both do:
// Tab and the like to the dialog, everything else translated and dispatched.
void DispatchMessageTo(HWND dialog, MSG& message);

// Runs until the window is closed; the exit status is 0.
int RunUpdater();

}  // namespace zemt
