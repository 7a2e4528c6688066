/*
 * Lists the attached USB devices that match given ids, through a libusb loaded at run time. The
 * constructor loads the DLL, resolves its functions and starts a context; a non-null context is
 * the one sign that all of this worked, and the other methods test it before they call into the
 * library. Programmers takes a fresh device list on each call and keeps none of it.
 */
#include "platform/win32/win32_usb_bus.h"

#include <libusb.h>
#include <windows.h>

#include <string>
#include <utility>

#include "platform/win32/system_libraries.h"
#include "words/catalogue.h"

namespace zemt {

// The DLL and the functions the watch calls, looked up by name.
struct Win32UsbBus::Library {
    HMODULE module = nullptr;
    libusb_context* context = nullptr;
    decltype(&libusb_init) init = nullptr;
    decltype(&libusb_exit) exit = nullptr;
    decltype(&libusb_get_device_list) getDeviceList = nullptr;
    decltype(&libusb_free_device_list) freeDeviceList = nullptr;
    decltype(&libusb_get_device_descriptor) getDeviceDescriptor = nullptr;
    decltype(&libusb_open) open = nullptr;
    decltype(&libusb_close) close = nullptr;
    decltype(&libusb_get_string_descriptor_ascii) getString = nullptr;
    decltype(&libusb_error_name) errorName = nullptr;
};

Win32UsbBus::Win32UsbBus() : library_(std::make_unique<Library>()) {
    // avrdude's own libusb, in its folder: the watch sees what avrdude will.
    const Text path = AvrdudeFolder() + "\\libusb-1.0.dll";
    Library& usb = *library_;
    // With a full path, this flag makes the search for the DLL's own dependencies begin in the
    // DLL's folder, not in the updater's.
    usb.module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!usb.module) return;
    const bool found =
        FindFunction(usb.module, "libusb_init", usb.init) && FindFunction(usb.module, "libusb_exit", usb.exit) &&
        FindFunction(usb.module, "libusb_get_device_list", usb.getDeviceList) &&
        FindFunction(usb.module, "libusb_free_device_list", usb.freeDeviceList) &&
        FindFunction(usb.module, "libusb_get_device_descriptor", usb.getDeviceDescriptor) &&
        FindFunction(usb.module, "libusb_open", usb.open) && FindFunction(usb.module, "libusb_close", usb.close) &&
        FindFunction(usb.module, "libusb_get_string_descriptor_ascii", usb.getString) &&
        FindFunction(usb.module, "libusb_error_name", usb.errorName);
    // Init runs only when every function was found. After a failure the module stays loaded until
    // the destructor, but the null context keeps the function pointers from being used.
    if (!found || usb.init(&usb.context) != LIBUSB_SUCCESS) usb.context = nullptr;
}

Win32UsbBus::~Win32UsbBus() {
    // The exit function lies in the DLL, so it must run before the module is freed.
    if (library_->context) library_->exit(library_->context);
    if (library_->module) FreeLibrary(library_->module);
}

bool Win32UsbBus::Available() const { return library_->context != nullptr; }

std::vector<UsbDevice> Win32UsbBus::Programmers(std::span<const UsbId> ids, bool mayOpen) {
    std::vector<UsbDevice> programmers;
    Library& usb = *library_;
    libusb_device** list = nullptr;
    // A negative count is an error and leaves no list to free; a count of 0 still gives a list,
    // holding just its null end mark.
    if (!usb.context || usb.getDeviceList(usb.context, &list) < 0) return programmers;
    for (libusb_device** each = list; *each; ++each) {
        libusb_device_descriptor descriptor{};
        if (usb.getDeviceDescriptor(*each, &descriptor) != LIBUSB_SUCCESS ||
            !IsAmong(ids, descriptor.idVendor, descriptor.idProduct))
            continue;
        // Opening starts as NotTried and stays so when mayOpen is false: the device is still
        // listed, with empty names.
        UsbDevice device{.vendor = descriptor.idVendor, .product = descriptor.idProduct};
        if (mayOpen) {
            // Opened only to read its names, and closed at once: WinUSB takes one handle at a time.
            libusb_device_handle* handle = nullptr;
            const int result = usb.open(*each, &handle);
            if (result == LIBUSB_SUCCESS) {
                device.opening = UsbDevice::Opening::Opened;
                for (const auto& [index, name] : {std::pair{descriptor.iManufacturer, &device.manufacturer},
                                                  std::pair{descriptor.iProduct, &device.productName}}) {
                    unsigned char text[256];
                    // Index 0 means that the device has no such string. A negative length is a
                    // read error; either way the name stays empty and the device still counts as
                    // Opened.
                    const int length = index == 0 ? 0 : usb.getString(handle, index, text, sizeof text);
                    if (length > 0) name->assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
                }
                usb.close(handle);
            } else {
                // No driver, or one libusb cannot use (libusb0 among them), is "not supported" or "not found".
                const bool noDriver = result == LIBUSB_ERROR_NOT_SUPPORTED || result == LIBUSB_ERROR_NOT_FOUND;
                device.opening = noDriver ? UsbDevice::Opening::NoDriver : UsbDevice::Opening::Failed;
                // Set for both kinds of failure: LIBUSB_ERROR_ACCESS gives Failed with the
                // catalogue's words, LIBUSB_ERROR_NOT_FOUND gives NoDriver with libusb's name for
                // the error.
                device.failure =
                    result == LIBUSB_ERROR_ACCESS ? Say(Message::InUseByAnotherProgram) : Text(usb.errorName(result));
            }
        }
        programmers.push_back(std::move(device));
    }
    // The 1 also drops the list's reference on each device; nothing returned points into the list.
    usb.freeDeviceList(list, 1);
    return programmers;
}

}  // namespace zemt
