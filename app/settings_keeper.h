#pragma once
// The device's settings across the updates of one window. Before each
// update avrdude reads them into the hand-over folder; the keeper decides
// from that reading whether they are to be written back after the flash,
// says so, hands them to avrdude, and keeps a copy for support. It holds the
// settings of the last update that had some to keep until an update wrote
// them back: a device that a failed update left blank gets them again.
#include <chrono>
#include <optional>

#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "settings/device_settings.h"
#include "support/support_log.h"

namespace zemt {

class SettingsKeeper {
public:
    struct Plan {
        bool writeBack = false;
        Text copy;  // the copy kept for support, with its SHA-256, for the run's record; empty: none
    };
    struct Refusal {
        Text reason, nextStep;
    };

    // After avrdude read the device into the folder: the plan for the
    // flash run, its lines said; or why the update cannot go on (nothing was
    // written yet).
    std::optional<Plan> Decide(HandoverFolder& folder, std::chrono::system_clock::time_point started,
                               SupportLog& supportLog, HostSystem host, StatusLog& memo, Refusal& refusal);
    // The flash run ended: a verified write-back lets go of the window's copy.
    void UpdateEnded(const Plan& plan, bool done);

private:
    // What is written back: the device's own settings, or the window's copy
    // where the device reads blank or as part of it.
    std::optional<EepromBytes> ToWriteBack(const SettingsReading& reading, StatusLog& memo);

    std::optional<EepromBytes> windowCopy_;
};

// Said before the erase, each once an update.
extern const Text kLockedSettingsLine;  // a locked part: this update resets its settings
extern const Text kChipKeepsSettingsLine;

}  // namespace zemt
