#pragma once
// What the main window's behaviour works on: its controls, the platform's
// services and what only the window itself gives. Each is built with
// designated initialisers; what may be left out has a do-nothing default.
#include <optional>

#include "app/firmware_list.h"
#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "run/failure_advice.h"
#include "run/raw_log.h"
#include "run/run_stop.h"
#include "support/support_log.h"

namespace zemt {

struct FormControls {
    PushButton& button1;
    FirmwareList& comboBox1;
    RawLog& richEdit1;
    LineField& edit2;  // the last line's number
    LineField& edit4;  // the progress line after its head
    LineField& edit5;  // the chosen entry's version
    ProgressBar& progressBar1;
    StatusLog& memo1;
};

// What the platform gives the behaviour.
struct FormServices {
    DirectorySearch& directorySearch;
    FileProbe& fileProbe;
    HandoverFolders& handoverFolders;  // where avrdude is handed the image read from the file
    ChildLauncher& launcher;
    WorkingFolder& workingFolder;                   // where the updater lists its files
    HostSystem host;                                // picks the next step a failure names
    SupportLog& supportLog = NoSupportLog();        // each run recorded for support
    UsbBus& usbBus = NoUsbBus();                    // what the programmer watch asks
    UpdateClaims& updateClaims = NoUpdateClaims();  // one update at a time on this computer
    KeepAwake& keepAwake = NoKeepAwake();           // no sleep while the device is written
    // What avrdude's silence and the stop's grace are measured with.
    SteadyClock clock = std::chrono::steady_clock::now;
};

// What only the window itself gives it.
struct FormFrontEnd {
    MessagePump& pump;
    ErrorBox& errorBox;
    FormWindow& window;
    Text applicationTitle;
    std::optional<Text> openedPath = std::nullopt;  // the one argument it was started with, if any
    RunIndicator& indicator = NoRunIndicator();     // progress and outcome on the taskbar or dock
    WindowWait& wait = ChildOnlyWait();             // the window's wait during a run, which its events also end
};

}  // namespace zemt
