#include "programmer/programmer_watch.h"

#include <string>
#include <utility>

#include "words/catalogue.h"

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
                       Say(Message::ProgrammersSeveral, {{"count", std::to_string(usbasps.size())}}));
    if (usbasps.empty()) {
        if (otherNamed)
            return Reading(ProgrammerState::OtherNames,
                           Say(Message::ProgrammerOtherNames, {{"manufacturer", SaidName(otherNamed->manufacturer)},
                                                               {"product", SaidName(otherNamed->productName)}}));
        return Reading(ProgrammerState::NotConnected, Say(Message::ProgrammerNotConnected));
    }
    const UsbDevice& usbasp = *usbasps.front();
    switch (usbasp.opening) {
        case UsbDevice::Opening::NotTried:
        case UsbDevice::Opening::Opened: return Reading(ProgrammerState::Connected, Say(Message::ProgrammerConnected));
        case UsbDevice::Opening::NoPermission:
            return Reading(ProgrammerState::NoPermission, Say(Message::ProgrammerNoPermission));
        case UsbDevice::Opening::NoDriver: return Reading(ProgrammerState::NoDriver, Say(Message::ProgrammerNoDriver));
        case UsbDevice::Opening::Failed: break;
    }
    return Reading(ProgrammerState::NotOpened,
                   Say(Message::ProgrammerNotOpened, {{"failure", SaidName(usbasp.failure)}}));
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
