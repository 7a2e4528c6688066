#include "programmer/programmer_watch.h"

#include <string>
#include <utility>

#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr size_t kLongestName = 40;  // a device's own name, as said: bounded, one line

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

ProgrammerReading ReadProgrammers(const std::vector<UsbDevice>& devices, bool available, const ProgrammerKind& kind,
                                  HostSystem host) {
    if (!available) return {};
    std::vector<const UsbDevice*> programmers;
    const UsbDevice* otherNamed = nullptr;
    for (const UsbDevice& device : devices) {
        if (!kind.HasUsbId(device.vendor, device.product)) continue;
        // avrdude takes the kind's numbers only from a device that names itself
        // as the kind does; one that was not opened counts as the programmer it may be.
        if (device.opening == UsbDevice::Opening::Opened &&
            !kind.NamesItselfSo(device.manufacturer, device.productName)) {
            if (!otherNamed) otherNamed = &device;
            continue;
        }
        programmers.push_back(&device);
    }
    if (programmers.size() > 1)
        return Reading(ProgrammerState::Several,
                       Say(Message::ProgrammersSeveral, {kind.Named(), {"count", std::to_string(programmers.size())}}));
    if (programmers.empty()) {
        if (otherNamed)
            return Reading(ProgrammerState::OtherNames,
                           Say(Message::ProgrammerOtherNames, {kind.Named(),
                                                               {"manufacturer", SaidName(otherNamed->manufacturer)},
                                                               {"product", SaidName(otherNamed->productName)},
                                                               {"ownmanufacturer", Text(kind.ownNames.manufacturer)},
                                                               {"ownproduct", Text(kind.ownNames.product)}}));
        return Reading(ProgrammerState::NotConnected, Say(Message::ProgrammerNotConnected, {kind.Named()}));
    }
    const UsbDevice& programmer = *programmers.front();
    const DriverAdvice& advice = kind.AdviceOn(host);
    switch (programmer.opening) {
        case UsbDevice::Opening::NotTried:
        case UsbDevice::Opening::Opened:
            return Reading(ProgrammerState::Connected, Say(Message::ProgrammerConnected, {kind.Named()}));
        case UsbDevice::Opening::NoPermission:
            return Reading(ProgrammerState::NoPermission, Say(advice.noPermission, {kind.Named()}));
        case UsbDevice::Opening::NoDriver:
            return Reading(ProgrammerState::NoDriver, Say(advice.noDriver, {kind.Named()}));
        case UsbDevice::Opening::Failed: break;
    }
    return Reading(ProgrammerState::NotOpened,
                   Say(Message::ProgrammerNotOpened, {kind.Named(), {"failure", SaidName(programmer.failure)}}));
}

bool IsPreciseAboutTheProgrammer(const ProgrammerReading& reading) {
    return reading.state != ProgrammerState::Unknown && reading.state != ProgrammerState::Connected;
}

std::optional<Text> ProgrammerWatch::Check(bool runUnderWay) {
    ProgrammerReading reading =
        ReadProgrammers(bus_.Programmers(kind_.usbIds, !runUnderWay), bus_.Available(), kind_, host_);
    // During a run nothing is opened: a programmer seen again is taken to be in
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
