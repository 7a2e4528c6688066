// The programmer watch: the one table of states and lines, each change said
// once, nothing opened during a run, and the window's use of it.
#include <gtest/gtest.h>

#include "fakes.h"
#include "programmer/programmer_watch.h"
#include "run/failure_advice.h"

namespace zemt {
namespace {

using Opening = UsbDevice::Opening;
using testing::OpenedUsbasp;

const Text kNotConnected =
    "The USBasp programmer is not connected: connect it to this computer, then click Update ZEMT Riro.";
const Text kConnected = "The USBasp programmer is connected.";
const Text kNoPermission =
    "The USBasp programmer is connected, but this user may not use it yet: unplug it and plug it in again (the "
    "README tells why).";
const Text kNoDriver =
    "The USBasp programmer is connected, but it has no driver that avrdude can use: give it the WinUSB driver "
    "(README-windows.txt tells how).";

UsbDevice Named(const Text& manufacturer, const Text& product) {
    UsbDevice device = OpenedUsbasp();
    device.manufacturer = manufacturer;
    device.productName = product;
    return device;
}

TEST(ReadProgrammers, EachStateHasItsLine) {
    UsbDevice failed = OpenedUsbasp(Opening::Failed);
    failed.failure = "LIBUSB_ERROR_IO";
    const UsbDevice oldFirmware{.vendor = 0x03eb,
                                .product = 0xc7b4,
                                .opening = Opening::Opened,
                                .manufacturer = "www.fischl.de",
                                .productName = "USBasp"};
    UsbDevice oldNumbersOtherNames = oldFirmware;
    oldNumbersOtherNames.manufacturer = "Atmel";
    const UsbDevice otherDevice{.vendor = 0x1234,
                                .product = 0x5678,
                                .opening = Opening::Opened,
                                .manufacturer = "www.fischl.de",
                                .productName = "USBasp"};
    const struct {
        const char* name;
        std::vector<UsbDevice> devices;
        ProgrammerState state;
        Text line;
    } cases[] = {
        {"none", {}, ProgrammerState::NotConnected, kNotConnected},
        {"another device only", {otherDevice}, ProgrammerState::NotConnected, kNotConnected},
        {"one USBasp", {OpenedUsbasp()}, ProgrammerState::Connected, kConnected},
        {"firmware older than 2009", {oldFirmware}, ProgrammerState::Connected, kConnected},
        {"not opened during a run", {OpenedUsbasp(Opening::NotTried)}, ProgrammerState::Connected, kConnected},
        {"no permission", {OpenedUsbasp(Opening::NoPermission)}, ProgrammerState::NoPermission, kNoPermission},
        {"no driver", {OpenedUsbasp(Opening::NoDriver)}, ProgrammerState::NoDriver, kNoDriver},
        {"another failure",
         {failed},
         ProgrammerState::NotOpened,
         "The USBasp programmer is connected, but it cannot be opened (LIBUSB_ERROR_IO): unplug it and plug it in "
         "again."},
        {"a clone with other names",
         {Named("Clone\nCo", "ISP")},
         ProgrammerState::OtherNames,
         "A USB device with the USBasp's numbers is connected, but it names itself \"Clone?Co\" / \"ISP\", not "
         "\"www.fischl.de\" / \"USBasp\", so avrdude will not use it: connect a USBasp programmer."},
        // avrdude judges the names under the old numbers too.
        {"the old numbers with other names",
         {oldNumbersOtherNames},
         ProgrammerState::OtherNames,
         "A USB device with the USBasp's numbers is connected, but it names itself \"Atmel\" / \"USBasp\", not "
         "\"www.fischl.de\" / \"USBasp\", so avrdude will not use it: connect a USBasp programmer."},
        {"a clone beside a USBasp", {Named("Clone", "ISP"), OpenedUsbasp()}, ProgrammerState::Connected, kConnected},
        {"two",
         {OpenedUsbasp(), OpenedUsbasp(Opening::NoDriver)},
         ProgrammerState::Several,
         "2 USBasp programmers are connected: avrdude uses the first one it finds. Leave only the one wired to the "
         "ZEMT Riro connected."},
    };
    for (const auto& c : cases) {
        const ProgrammerReading reading = ReadProgrammers(c.devices, true, kUsbasp, HostSystem::Posix);
        EXPECT_EQ(reading.state, c.state) << c.name;
        EXPECT_EQ(reading.line, c.line) << c.name;
    }
    // Without libusb nothing is known, and nothing is said.
    EXPECT_EQ(ReadProgrammers({OpenedUsbasp()}, false, kUsbasp, HostSystem::Posix).state, ProgrammerState::Unknown);
    EXPECT_EQ(ReadProgrammers({OpenedUsbasp()}, false, kUsbasp, HostSystem::Posix).line, "");
}

TEST(ReadProgrammers, ADevicesOwnNameIsSaidOnOneLineAndBounded) {
    const ProgrammerReading reading =
        ReadProgrammers({Named(Text(300, 'x'), "\x1B[2J")}, true, kUsbasp, HostSystem::Windows);
    EXPECT_NE(reading.line.find("\"" + Text(40, 'x') + "...\" / \"?[2J\""), Text::npos) << reading.line;
}

// Everything the watch knows of a programmer comes from its kind: a kind
// with other numbers, names and advice is watched by them alone, and the
// bus is asked for its numbers only.
TEST(ProgrammerWatch, ReadsEverythingFromTheKind) {
    static constexpr UsbId kIds[] = {{0x1209, 0x0001}};
    static constexpr ProgrammerKind kOther{
        .avrdudeName = "other",
        .avrdudePort = "usb",
        .shownName = "Other",
        .usbIds = kIds,
        .ownNames = {"Maker", "Other ISP"},
        .posix = {.notFound = Message::ProgrammerNotFound,
                  .refused = Message::NoPermissionYet,
                  .noPermission = Message::ProgrammerNoDriver,
                  .noDriver = Message::ProgrammerNoDriver},
        .windows = {.notFound = Message::ProgrammerNotFoundWindows,
                    .refused = Message::ProgrammerNotFoundWindows,
                    .noPermission = Message::ProgrammerNoPermission,
                    .noDriver = Message::ProgrammerNoDriver},
    };
    const UsbDevice other{.vendor = 0x1209,
                          .product = 0x0001,
                          .opening = Opening::Opened,
                          .manufacturer = "Maker",
                          .productName = "Other ISP"};
    testing::FakeUsbBus bus;
    bus.available = true;
    bus.devices = {OpenedUsbasp(), other};
    ProgrammerWatch watch(bus, kOther, HostSystem::Posix);
    EXPECT_EQ(watch.Check(false), "The Other programmer is connected.");  // the USBasp beside it is not asked for

    UsbDevice renamed = other;
    renamed.manufacturer = "www.fischl.de";
    EXPECT_EQ(ReadProgrammers({renamed}, true, kOther, HostSystem::Posix).line,
              "A USB device with the Other's numbers is connected, but it names itself \"www.fischl.de\" / \"Other "
              "ISP\", not \"Maker\" / \"Other ISP\", so avrdude will not use it: connect a Other programmer.");
    // Each system's advice is the kind's.
    UsbDevice refused = other;
    refused.opening = Opening::NoPermission;
    EXPECT_EQ(ReadProgrammers({refused}, true, kOther, HostSystem::Posix).line,
              "The Other programmer is connected, but it has no driver that avrdude can use: give it the WinUSB driver "
              "(README-windows.txt tells how).");
    EXPECT_EQ(ReadProgrammers({refused}, true, kOther, HostSystem::Windows).state, ProgrammerState::NoPermission);
    EXPECT_EQ(ReadProgrammers({OpenedUsbasp()}, true, kOther, HostSystem::Posix).state, ProgrammerState::NotConnected);
}

// Said once at the first look, then only when the line changes; a run opens
// nothing, and a USBasp seen again during a run keeps what was known of it.
TEST(ProgrammerWatch, SaysEachChangeOnceAndOpensNothingDuringARun) {
    testing::FakeUsbBus bus;
    bus.available = true;
    ProgrammerWatch watch(bus, kUsbasp, HostSystem::Windows);
    EXPECT_EQ(watch.Check(false), kNotConnected);
    EXPECT_EQ(watch.Check(false), std::nullopt);
    bus.devices = {OpenedUsbasp(Opening::NoDriver)};
    EXPECT_EQ(watch.Check(false), kNoDriver);
    EXPECT_EQ(watch.Last().state, ProgrammerState::NoDriver);

    bus.devices = {};
    EXPECT_EQ(watch.Check(true), kNotConnected);  // pulled out during a run
    bus.devices = {OpenedUsbasp(Opening::NoDriver)};
    EXPECT_EQ(watch.Check(true), kConnected);    // back: seen, not opened
    EXPECT_EQ(watch.Check(false), kNoDriver);    // the run has ended: read whole
    EXPECT_EQ(watch.Check(true), std::nullopt);  // known without a driver, seen again unopened
    EXPECT_EQ(bus.readsMayOpen, (std::vector<bool>{true, true, true, false, false, true, false}));

    testing::FakeUsbBus none;  // no libusb: never a word
    ProgrammerWatch silent(none, kUsbasp, HostSystem::Posix);
    EXPECT_EQ(silent.Check(false), std::nullopt);
}

// After a failure that says the programmer was not found or may not be
// used, the watch's line is the next step where it says more.
TEST(ProgrammerWatch, ItsLineIsTheNextStepWhereItIsMorePrecise) {
    const ProgrammerReading noDriver =
        ReadProgrammers({OpenedUsbasp(Opening::NoDriver)}, true, kUsbasp, HostSystem::Windows);
    const ProgrammerReading connected = ReadProgrammers({OpenedUsbasp()}, true, kUsbasp, HostSystem::Windows);
    EXPECT_EQ(NextStep(FailureCause::ProgrammerNotFound, HostSystem::Windows, noDriver), kNoDriver);
    EXPECT_EQ(NextStep(FailureCause::NoPermission, HostSystem::Windows, noDriver), kNoDriver);
    EXPECT_EQ(NextStep(FailureCause::ProgrammerNotFound, HostSystem::Windows, connected),
              NextStep(FailureCause::ProgrammerNotFound, HostSystem::Windows));
    EXPECT_EQ(NextStep(FailureCause::TargetSilent, HostSystem::Windows, noDriver),
              NextStep(FailureCause::TargetSilent, HostSystem::Windows));
}

}  // namespace
}  // namespace zemt
