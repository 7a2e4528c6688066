#pragma once
// The USB bus on Windows, through the libusb-1.0.dll in the avrdude folder beside the program, the
// one the zip's avrdude.exe uses: loaded by its full path, so that the
// updater stays one self-contained program and no other copy is taken.
// Without the DLL, nothing is known. The window reads the bus again on
// WM_DEVICECHANGE.
#include <memory>

#include "ports/platform_ports.h"

namespace zemt {

class Win32UsbBus : public UsbBus {
public:
    Win32UsbBus();
    ~Win32UsbBus() override;
    Win32UsbBus(const Win32UsbBus&) = delete;
    Win32UsbBus& operator=(const Win32UsbBus&) = delete;

    bool Available() const override;
    std::vector<UsbDevice> Programmers(std::span<const UsbId> ids, bool mayOpen) override;

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

}  // namespace zemt
