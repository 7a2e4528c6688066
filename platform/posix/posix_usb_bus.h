#pragma once
// The USB bus on Linux, through Debian's libusb-1.0: what avrdude's own
// libusb sees, with the same permissions. Where libusb has hot-plug events,
// they arrive on libusb's own descriptors, which the window watches; nothing
// polls. Without them the window's reads at start and before each click
// are all there is.
#include "ports/platform_ports.h"

struct libusb_context;
struct libusb_device;

namespace zemt {

class PosixUsbBus : public UsbBus {
public:
    PosixUsbBus();
    ~PosixUsbBus() override;
    PosixUsbBus(const PosixUsbBus&) = delete;
    PosixUsbBus& operator=(const PosixUsbBus&) = delete;

    bool Available() const override { return context_ != nullptr; }
    std::vector<UsbDevice> Programmers(std::span<const UsbId> ids, bool mayOpen) override;
    std::vector<intptr_t> EventHandles() const override;
    bool TakeChange() override;

private:
    static int DeviceCameOrWent(libusb_context*, libusb_device*, int, void* bus);

    libusb_context* context_ = nullptr;
    int hotplug_ = -1;  // the hot-plug callback's handle; -1 without hot-plug
    bool changed_ = false;
};

}  // namespace zemt
