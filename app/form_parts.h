#pragma once
// What the main window's behaviour needs of its controls and of the platform,
// beside the operations shared with the run.
#include <optional>

#include "app/firmware_list.h"
#include "app/run_indicator.h"
#include "catalogue/working_folder.h"
#include "catalogue/directory_search.h"
#include "catalogue/firmware_catalogue.h"
#include "common/controls.h"
#include "run/child_process.h"
#include "run/failure_advice.h"
#include "run/handover_folder.h"
#include "run/raw_log.h"
#include "run/run_log.h"

namespace zemt {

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

struct FormControls {
    PushButton& button1;
    FirmwareList& comboBox1;
    RawLog& richEdit1;
    LineField& edit2;  // line-index field
    LineField& edit4;  // bar field
    LineField& edit5;  // version field
    ProgressBar& progressBar1;
    StatusLog& memo1;
};

struct FormServices {
    DirectorySearch& directorySearch;
    FileProbe& fileProbe;
    HandoverFolders& handoverFolders;  // where avrdude is handed the image read from the file
    ChildLauncher& launcher;
    MessagePump& pump;
    ErrorBox& errorBox;
    FormWindow& window;
    Text applicationTitle;
    RunLog* runLog = nullptr;  // each run recorded for support, if anywhere
    HostSystem host = HostSystem::Posix;  // picks the next step a failure names
    WorkingFolder* workingFolder = nullptr;  // where the updater lists its files
    std::optional<Text> openedPath = std::nullopt;  // the one argument it was started with, if any
    RunIndicator* indicator = nullptr;  // progress and outcome on the taskbar or dock, if shown there
    WindowWait* wait = nullptr;  // the window's wait during a run, which its events also end
};

}  // namespace zemt
