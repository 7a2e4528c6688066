#pragma once
// A kind of in-system programmer, described once as a value: avrdude's name
// for it, the USB numbers and names it goes by, what the window calls it,
// and the driver advice of each system. The command line, the programmer
// watch, the failure advice and the USB buses all read it; a second kind of
// programmer is one more value.
#include <span>
#include <string_view>

#include "common/text.h"
#include "ports/platform_ports.h"
#include "words/catalogue.h"

namespace zemt {

// The names a programmer gives itself in its USB descriptors.
struct UsbNames {
    std::string_view manufacturer, product;
};

// What to tell the owner of the programmer's driver, on one system.
struct DriverAdvice {
    Message notFound;      // avrdude found no such programmer
    Message refused;       // the system refused avrdude the programmer
    Message noPermission;  // the watch: this user may not open it
    Message noDriver;      // the watch: it has no driver that avrdude can use
};

struct ProgrammerKind {
    std::string_view avrdudeName;   // avrdude's -c
    std::string_view avrdudePort;   // avrdude's -P
    std::string_view shownName;     // the "{programmer}" of the window's lines
    std::span<const UsbId> usbIds;  // every pair of numbers it goes by, old firmware's included
    UsbNames ownNames;              // avrdude takes a device with those numbers only when it names itself so
    DriverAdvice posix, windows;

    bool HasUsbId(uint16_t vendor, uint16_t product) const { return IsAmong(usbIds, vendor, product); }
    bool NamesItselfSo(const Text& manufacturer, const Text& product) const {
        return manufacturer == ownNames.manufacturer && product == ownNames.product;
    }
    const DriverAdvice& AdviceOn(HostSystem host) const { return host == HostSystem::Windows ? windows : posix; }
    // The place that names it in a line of the catalogue.
    Place Named() const { return {"programmer", Text(shownName)}; }
};

// The USBasp: today's firmware's numbers, and those of firmware older than
// 2009. avrdude wants "usbasp" in lower case: 7.3 refuses "USBasp" as
// ambiguous.
inline constexpr UsbId kUsbaspIds[] = {{0x16c0, 0x05dc}, {0x03eb, 0xc7b4}};
inline constexpr ProgrammerKind kUsbasp{
    .avrdudeName = "usbasp",
    .avrdudePort = "usb",
    .shownName = "USBasp",
    .usbIds = kUsbaspIds,
    .ownNames = {"www.fischl.de", "USBasp"},
    .posix = {.notFound = Message::ProgrammerNotFound,
              .refused = Message::NoPermissionYet,
              .noPermission = Message::ProgrammerNoPermission,
              .noDriver = Message::ProgrammerNoDriver},
    // On Windows the driver decides who may open it.
    .windows = {.notFound = Message::ProgrammerNotFoundWindows,
                .refused = Message::ProgrammerNotFoundWindows,
                .noPermission = Message::ProgrammerNoPermission,
                .noDriver = Message::ProgrammerNoDriver},
};

}  // namespace zemt
