#pragma once
// What a front end implements for the core: the window's controls, the
// window itself, its error box, its message pump, its wait during a run,
// and the run's indicator outside the window. qt/ and win32ui/ hold one class
// for each; tests hold fakes (tests/doubles/fakes.h). Texts are UTF-8, as
// common/text.h states.
#include <cstddef>

#include "common/text.h"
#include "ports/platform_ports.h"

namespace zemt {

// ---- The controls

// Edit2, Edit4 and Edit5: a one-line field that takes no keystrokes.
class LineField {
public:
    virtual ~LineField() = default;
    virtual Text GetText() const = 0;
    virtual void SetText(const Text& text) = 0;
};

// Memo1: the status log, the plain lines the owner reads.
class StatusLog {
public:
    virtual ~StatusLog() = default;
    virtual void AppendLine(const Text& line) = 0;
};

constexpr int kBarMinimum = 0;
constexpr int kBarMaximum = 100;
inline int ClampToBar(int position) {
    return position < kBarMinimum ? kBarMinimum : position > kBarMaximum ? kBarMaximum : position;
}

// ProgressBar1, from kBarMinimum to kBarMaximum. The core passes only
// values in range (SetBarPosition).
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    // Drawn in the error colour (red) after a failure, in the normal one otherwise.
    virtual void SetFailed(bool failed) = 0;
};

// Button1, "Update ZEMT Riro".
class PushButton {
public:
    virtual ~PushButton() = default;
    virtual void SetEnabled(bool enabled) = 0;
    // The keyboard: whether the button has it; handing it to the window
    // itself, which takes no keys; whether the window still holds it so; and
    // taking it back.
    virtual bool HasFocus() const = 0;
    virtual void GiveFocusToWindow() = 0;
    virtual bool WindowHoldsFocus() const = 0;
    virtual void TakeFocus() = 0;
};

// ComboBox1's control. The core's FirmwareList (app/firmware_list.h) keeps
// what each entry names and calls these; a front end derives from
// FirmwareList and implements them over its drop-down list.
class ListControl {
protected:
    virtual ~ListControl() = default;
    // May throw when the control is full.
    virtual void AddItem(const Text& entry) = 0;
    virtual int CurrentIndex() const = 0;
    virtual void SetCurrentIndex(int index) = 0;  // -1: no selection
};

// RichEdit1: shows what is appended to the raw log. The view gets each line
// as the log reads it, its first RawLog::kMaxLineLength characters, and
// keeps only the newest kViewLineCount lines, so that output of any size
// costs it a flat amount.
class RawLogView {
public:
    static constexpr size_t kViewLineCount = 1000;
    virtual ~RawLogView() = default;
    // The appended bytes with "\n" for every line break, cut only between
    // whole UTF-8 sequences; each front end shows them in its own encoding.
    virtual void ShowAppended(const Text& text) = 0;
    // The run has ended: a view that shows appended text late shows it now.
    virtual void ShowPending() {}
};

// ---- The window

class FormWindow {
public:
    virtual ~FormWindow() = default;
    virtual void Close() = 0;  // closes the window for good, ending the program
    // An update starts or ends: the platform holds off whatever would end the
    // program meanwhile (signals, a log-off).
    virtual void SetUpdateRunning(bool running) = 0;
    // Whether the window is the one the user works in.
    virtual bool IsActive() const = 0;
    // Asks for the user's attention from the taskbar, until the window comes to the front.
    virtual void RequestAttention() = 0;
};

class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void Show(const Text& caption, const Text& message) = 0;
};

// Lets the core pass over the window's waiting events while a run goes on.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void ProcessMessages() = 0;
};

// The run's wait for its child, once a cycle. This one, the default, waits
// on the child alone: a test's pump then handles the run's events.
class WindowWait {
public:
    virtual ~WindowWait() = default;
    // At most the given time, ended by the child's output or end.
    virtual ChildProcess::WaitResult WaitFor(ChildProcess& child, int milliseconds) { return child.Wait(milliseconds); }
    // The child is about to go: what it gave is waited on no more.
    virtual void ChildGone() {}
};

inline WindowWait& ChildOnlyWait() {
    static WindowWait wait;
    return wait;
}

// The wait as the window sleeps: until the child's output or end, an event
// for the window, or the time is up, whichever comes first. The events that
// come are handled as they come, as the run's pass handles them.
class WindowEventWait : public WindowWait {
public:
    ChildProcess::WaitResult WaitFor(ChildProcess& child, int milliseconds) final {
        const WaitPoints points = child.Waitable();
        if (!points.Any()) return child.Wait(milliseconds);
        return SleepUntilAnything(points, milliseconds) ? child.Wait(0) : ChildProcess::WaitResult::TimedOut;
    }
    // False when the wait saw no end of the child: the cycle then asks the
    // child nothing more (an end that comes just after is seen next cycle).
    virtual bool SleepUntilAnything(const WaitPoints& points, int milliseconds) = 0;
};

// A run's progress and outcome where people look outside the window: the
// taskbar button on Windows, the dock on Linux. This one, the default,
// shows nothing.
class RunIndicator {
public:
    virtual ~RunIndicator() = default;
    // A run starts: progress shown from 0, no failure shown.
    virtual void Started() {}
    // The bar moved, 0 to 100.
    virtual void Progressed(int /*position*/) {}
    // "Firmware update: Faild!": the failure shown (red, urgent) where the bar stands.
    virtual void Failed(int /*position*/) {}
    // "Done!": nothing shown any more.
    virtual void Done() {}
};

inline RunIndicator& NoRunIndicator() {
    static RunIndicator none;
    return none;
}

}  // namespace zemt
