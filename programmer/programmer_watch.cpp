#include "programmer/programmer_watch.h"

#include <string>
#include <utility>

namespace zemt {

namespace {

constexpr size_t kLongestName = 40;  // a device's own name, as said: bounded, one line

bool NamesItselfAUsbasp(const UsbDevice& device) {
    return device.manufacturer == "www.fischl.de" && device.productName == "USBasp";
}

// A name a device gave, said in the window: printable ASCII, bounded.
Text SaidName(const Text& name) {
    Text said;
    for (const char c : name) {
        if (said.size() == kLongestName) return said + "...";
        said += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return said;
}

const Text kConnected = "The USBasp programmer is connected.";

ProgrammerReading Reading(ProgrammerState state, Text line) { return {state, std::move(line)}; }

}  // namespace

ProgrammerReading ReadProgrammers(const std::vector<UsbDevice>& devices, bool available) {
    if (!available) return {};
    std::vector<const UsbDevice*> usbasps;
    const UsbDevice* otherNamed = nullptr;
    for (const UsbDevice& device : devices) {
        if (!IsUsbaspId(device.vendor, device.product)) continue;
        // avrdude takes either pair of numbers only from a device that names
        // itself a USBasp; one that was not opened counts as the USBasp it may be.
        if (device.opening == UsbDevice::Opening::Opened && !NamesItselfAUsbasp(device)) {
            if (!otherNamed) otherNamed = &device;
            continue;
        }
        usbasps.push_back(&device);
    }
    if (usbasps.size() > 1)
        return Reading(ProgrammerState::Several,
                       std::to_string(usbasps.size()) +
                           " USBasp programmers are connected: avrdude uses the first one it finds. Leave only the "
                           "one wired to the ZEMT Riro connected.");
    if (usbasps.empty()) {
        if (otherNamed)
            return Reading(ProgrammerState::OtherNames,
                           "A USB device with the USBasp's numbers is connected, but it names itself \"" +
                               SaidName(otherNamed->manufacturer) + "\" / \"" + SaidName(otherNamed->productName) +
                               "\", not \"www.fischl.de\" / \"USBasp\", so avrdude will not use it: connect a USBasp "
                               "programmer.");
        return Reading(ProgrammerState::NotConnected,
                       "The USBasp programmer is not connected: connect it to this computer, then click Update ZEMT "
                       "Riro.");
    }
    const UsbDevice& usbasp = *usbasps.front();
    switch (usbasp.opening) {
        case UsbDevice::Opening::NotTried:
        case UsbDevice::Opening::Opened: return Reading(ProgrammerState::Connected, kConnected);
        case UsbDevice::Opening::NoPermission:
            return Reading(ProgrammerState::NoPermission,
                           "The USBasp programmer is connected, but this user may not use it yet: unplug it and plug "
                           "it in again (the README tells why).");
        case UsbDevice::Opening::NoDriver:
            return Reading(ProgrammerState::NoDriver,
                           "The USBasp programmer is connected, but it has no driver that avrdude can use: give it "
                           "the WinUSB driver (README-windows.txt tells how).");
        case UsbDevice::Opening::Failed: break;
    }
    return Reading(ProgrammerState::NotOpened, "The USBasp programmer is connected, but it cannot be opened (" +
                                                   SaidName(usbasp.failure) + "): unplug it and plug it in again.");
}

bool IsPreciseAboutTheProgrammer(const ProgrammerReading& reading) {
    return reading.state != ProgrammerState::Unknown && reading.state != ProgrammerState::Connected;
}

std::optional<Text> ProgrammerWatch::Check(bool runUnderWay) {
    ProgrammerReading reading = ReadProgrammers(bus_.Programmers(!runUnderWay), bus_.Available());
    // During a run nothing is opened: a USBasp seen again is taken to be in
    // the state it was last known in, until the run has ended and it is read.
    const bool seenOnly = runUnderWay && reading.state == ProgrammerState::Connected;
    const bool knownConnected = last_.state == ProgrammerState::NoPermission ||
                                last_.state == ProgrammerState::NoDriver || last_.state == ProgrammerState::NotOpened;
    if (seenOnly && knownConnected) return std::nullopt;
    // The first reading is said too: the last line said starts empty.
    const bool changed = reading.line != last_.line;
    last_ = std::move(reading);
    if (!changed || last_.line.empty()) return std::nullopt;
    return last_.line;
}

}  // namespace zemt
