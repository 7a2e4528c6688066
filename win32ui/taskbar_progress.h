#pragma once
// A run's progress and outcome on the taskbar button, through the shell's
// ITaskbarList3 (Windows 7 and later) once the button exists. Without it
// (an older Windows, a bare Wine) nothing is shown and nothing else changes.
#include <windows.h>

#include <shobjidl.h>

#include "app/shown_progress.h"

namespace zemt {

class TaskbarProgress : public RunIndicator {
public:
    TaskbarProgress() = default;
    ~TaskbarProgress() override;
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // The message the shell sends the button's window once the button is there.
    static UINT ButtonCreatedMessage();
    // The shell's list, or null where there is none.
    static ITaskbarList3* SystemList();

    // Shows on the button of that window from now on, with what is shown
    // already; takes a reference of its own to the list.
    void Connect(ITaskbarList3* list, HWND button);

    void Started() override;
    void Progressed(int position) override;
    void Failed(int position) override;
    void Done() override;

private:
    void Show();

    ITaskbarList3* list_ = nullptr;
    HWND button_ = nullptr;
    TBPFLAG state_ = TBPF_NOPROGRESS;
    int position_ = kBarMinimum;
};

}  // namespace zemt
