#pragma once
// What the updater knows of the programmer before a click: its state,
// worked out from the devices the system's libusb lists, and the one
// line that says it. The window says the line once at start and again each
// time it changes; a click is never refused on its word.
#include <optional>
#include <vector>

#include "common/text.h"
#include "device/programmer_kind.h"
#include "ports/platform_ports.h"

namespace zemt {

enum class ProgrammerState {
    Unknown,       // no libusb to ask: nothing is said
    NotConnected,  // no programmer of its kind on the bus
    Connected,     // one, and avrdude can use it
    NoPermission,  // one, which this user may not open
    NoDriver,      // one, with no driver that avrdude can use
    NotOpened,     // one, which cannot be opened for another reason
    OtherNames,    // a device with the kind's numbers that names itself otherwise
    Several,       // more than one: avrdude takes the first it finds
};

struct ProgrammerReading {
    ProgrammerState state = ProgrammerState::Unknown;
    Text line;  // what the status log says of it; empty for Unknown
};

// A reading of nothing: no libusb was asked.
inline const ProgrammerReading kNoProgrammerReading{};

// The one table of states and their lines, from the devices listed, for a
// programmer of that kind on that system.
ProgrammerReading ReadProgrammers(const std::vector<UsbDevice>& devices, bool available, const ProgrammerKind& kind,
                                  HostSystem host);

// Whether a reading says more than a failure's cause that the programmer
// was not found or may not be used: its line is then the next step.
bool IsPreciseAboutTheProgrammer(const ProgrammerReading& reading);

class ProgrammerWatch {
public:
    ProgrammerWatch(UsbBus& bus, const ProgrammerKind& kind, HostSystem host) : bus_(bus), kind_(kind), host_(host) {}
    // Reads the bus, opening nothing while a run is under way; the line to
    // say when it differs from the last one said, else nothing.
    std::optional<Text> Check(bool runUnderWay);
    // What the last reading said.
    const ProgrammerReading& Last() const { return last_; }

private:
    UsbBus& bus_;
    const ProgrammerKind& kind_;
    HostSystem host_;
    ProgrammerReading last_;
};

}  // namespace zemt
