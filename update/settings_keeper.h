#pragma once
// The device's settings across the updates of one window. Before each
// update avrdude reads the high fuse, the lock byte and the EEPROM into the
// hand-over folder; the keeper decides from that reading how the update
// keeps the settings in the device, says so, and keeps a copy for support.
// Settings to keep stay in the chip: its EESAVE fuse is programmed before
// the flash run, whose erase then leaves the EEPROM alone, and put back as
// it was read after the flash and the settings' check. A fuse that a failed
// update of this window left programmed is put back by the next update that
// finds it so.
#include <chrono>
#include <optional>
#include <variant>

#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "run/avrdude_command.h"
#include "run/run_verdict.h"
#include "settings/device_settings.h"
#include "support/support_log.h"

namespace zemt {

class SettingsKeeper {
public:
    struct Plan {
        std::optional<FuseChange> eesaveFirst;  // the fuse run before the flash run; none: no fuse run
        AfterTheFlash after;                    // what the flash run does after the flash
        Text copyRecord;  // where the copy kept for support is, with its SHA-256, for the run's record; empty: none
    };
    struct Refusal {
        Text reason, nextStep;
        RunVerdict::StepSays says;  // whether the step says that nothing was written
    };
    using Decision = std::variant<Plan, Refusal>;

    // After avrdude read the device into the folder: the plan for the
    // update, its lines said; or why the update cannot go on (nothing was
    // written yet).
    Decision Decide(HandoverFolder& folder, std::chrono::system_clock::time_point started, SupportLog& supportLog,
                    HostSystem host, StatusLog& memo);
    // The fuse run is about to start: from now on the fuse may be programmed,
    // and this window puts it back.
    void FuseRunStarting(const FuseChange& eesave) { eesaveLeft_ = eesave; }
    // The flash run ended: "Done!" put the fuse back where the plan did so.
    void FlashEnded(const Plan& plan, bool done) {
        if (done && plan.after.fuseBack) eesaveLeft_.reset();
    }
    // Whether the device's fuse may still be programmed by this window: its
    // settings then stay in it through any later erase.
    bool HoldsEesave() const { return eesaveLeft_.has_value(); }

private:
    // The fuse change of this window that no update has put back yet.
    std::optional<FuseChange> eesaveLeft_;
};

}  // namespace zemt
