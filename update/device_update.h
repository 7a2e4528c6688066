#pragma once
// One update of the device, from the chosen file to its verdict: the file
// read once and checked, its image handed over in a folder of the update's
// own, the device's settings read, EESAVE set where the erase would take
// them, and the flash run. Each step is said in the window's status log and
// kept for support. The window starts it and shows it; the decisions are
// made here.
#include <memory>

#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "programmer/programmer_watch.h"
#include "run/run_controls.h"
#include "run/run_stop.h"
#include "run/run_verdict.h"
#include "support/support_log.h"
#include "update/recorded_status_log.h"
#include "update/settings_keeper.h"

namespace zemt {

// What an update needs of the platform, given once.
struct UpdateServices {
    FileProbe& fileProbe;              // reads the chosen file
    WorkingFolder& workingFolder;      // the file's full path, for the record
    HandoverFolders& handoverFolders;  // where avrdude is handed what the update read
    ChildLauncher& launcher;           // starts avrdude
    HostSystem host;                   // picks the next step a failure names
    SupportLog& supportLog;            // each run recorded for support
    KeepAwake& keepAwake;              // no sleep, idle suspend or shutdown while the device is written
    SteadyClock clock;                 // what avrdude's silence is measured with
};

// What an update needs of the window it runs in, for its length.
struct UpdateWindow {
    RunControls controls;  // the raw log, the two fields, the bar and the click's status log
    MessagePump& pump;
    WindowWait& wait;
    RunStop& stop;                        // what a close during a run may do
    const ProgrammerReading& programmer;  // what the programmer watch knows as the update goes
};

// The chosen file read, checked and handed over: what the runs work on.
struct PreparedImage {
    std::unique_ptr<HandoverFolder> handover;
    Text handedName;  // the image's name in the folder, which avrdude echoes
    FirmwareFacts firmware;
};

class DeviceUpdate {
public:
    explicit DeviceUpdate(UpdateServices services) : services_(services) {}

    // The file read once into the image it means, checked, and written for
    // avrdude; null when it must not reach avrdude (which erases the chip
    // before it reads its file) or could not be written: the failure is
    // then shown and kept for support. An empty name: no file is chosen.
    std::unique_ptr<PreparedImage> Prepare(const Text& fileName, const UpdateWindow& window,
                                           const RecordedStatusLog& memo) const;
    // The update's runs on the prepared image: the settings' read, the fuse
    // run where it is needed, then the flash run, with the computer held
    // awake from the first run to the verdict. True for "Done!".
    bool Run(PreparedImage& prepared, const UpdateWindow& window, RecordedStatusLog& memo);

private:
    bool RunsInOrder(PreparedImage& prepared, const UpdateWindow& window, RecordedStatusLog& memo);
    bool RunAvrdude(const std::vector<Text>& command, const PreparedImage& prepared, const Text& echoedName,
                    const UpdateWindow& window, RecordedStatusLog& memo, const RunPurpose& purpose,
                    const Text& settingsCopy);

    UpdateServices services_;
    SettingsKeeper settings_;     // what this window's updates owe the device: a fuse to put back
    bool computerSlept_ = false;  // during the update under way
};

}  // namespace zemt
