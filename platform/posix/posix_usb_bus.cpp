/*
 * Lists the attached USB devices whose vendor and product are among the given ids, and notes when
 * devices come or go. All calls share one libusb context, made in the constructor; without it the
 * list is empty and no change is reported. libusb's hotplug callback raises a flag, which
 * TakeChange hands over and clears. EventHandles gives the descriptors to wait on before
 * TakeChange is called.
 */
#include "platform/posix/posix_usb_bus.h"

#include <libusb.h>

#include <utility>

namespace zemt {

namespace {

// Index 0 means that the device has no such string; a failed read gives an empty text too.
Text StringOf(libusb_device_handle* handle, uint8_t index) {
    unsigned char text[256];
    const int length = index == 0 ? 0 : libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    return length > 0 ? Text(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : Text();
}

// Opened only to read its names, and closed at once.
void Open(libusb_device* found, const libusb_device_descriptor& descriptor, UsbDevice& device) {
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(found, &handle);
    if (result == LIBUSB_SUCCESS) {
        device.opening = UsbDevice::Opening::Opened;
        device.manufacturer = StringOf(handle, descriptor.iManufacturer);
        device.productName = StringOf(handle, descriptor.iProduct);
        libusb_close(handle);
        return;
    }
    // A device that cannot be opened stays in the list, with the reason; missing rights are told
    // apart from other failures.
    device.opening = result == LIBUSB_ERROR_ACCESS ? UsbDevice::Opening::NoPermission : UsbDevice::Opening::Failed;
    device.failure = libusb_error_name(result);
}

}  // namespace

// Raises a flag and no more: libusb allows no blocking transfers inside a hotplug callback.
int PosixUsbBus::DeviceCameOrWent(libusb_context*, libusb_device*, int, void* bus) {
    static_cast<PosixUsbBus*>(bus)->changed_ = true;
    return 0;  // stays registered
}

PosixUsbBus::PosixUsbBus() {
    if (libusb_init(&context_) != LIBUSB_SUCCESS) {
        context_ = nullptr;
        return;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return;
    const auto events =
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    const auto callback = [](libusb_context* context, libusb_device* device, libusb_hotplug_event event, void* bus) {
        return DeviceCameOrWent(context, device, event, bus);
    };
    // Without flags, devices already attached raise no event. libusb keeps this pointer, so the
    // object must stay where it is until the destructor deregisters the callback.
    if (libusb_hotplug_register_callback(context_, events, LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY,
                                         LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, callback, this,
                                         &hotplug_) != LIBUSB_SUCCESS)
        hotplug_ = -1;
}

PosixUsbBus::~PosixUsbBus() {
    if (!context_) return;
    if (hotplug_ != -1) libusb_hotplug_deregister_callback(context_, hotplug_);
    libusb_exit(context_);
}

std::vector<UsbDevice> PosixUsbBus::Programmers(std::span<const UsbId> ids, bool mayOpen) {
    std::vector<UsbDevice> programmers;
    libusb_device** list = nullptr;
    if (!context_ || libusb_get_device_list(context_, &list) < 0) return programmers;
    for (libusb_device** each = list; *each; ++each) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(*each, &descriptor) != LIBUSB_SUCCESS ||
            !IsAmong(ids, descriptor.idVendor, descriptor.idProduct))
            continue;
        UsbDevice device{.vendor = descriptor.idVendor, .product = descriptor.idProduct};
        if (mayOpen) Open(*each, descriptor, device);
        programmers.push_back(std::move(device));
    }
    // The 1 also drops the list's reference to each device.
    libusb_free_device_list(list, 1);
    return programmers;
}

std::vector<intptr_t> PosixUsbBus::EventHandles() const {
    std::vector<intptr_t> handles;
    if (hotplug_ == -1) return handles;
    const libusb_pollfd** polled = libusb_get_pollfds(context_);
    if (!polled) return handles;
    for (const libusb_pollfd** each = polled; *each; ++each) handles.push_back((*each)->fd);
    // Frees the array alone: the descriptors remain libusb's and must not be closed by the caller.
    libusb_free_pollfds(polled);
    return handles;
}

bool PosixUsbBus::TakeChange() {
    if (!context_) return false;
    // A zero timeout handles what is pending without waiting.
    timeval now{};
    libusb_handle_events_timeout_completed(context_, &now, nullptr);
    // An unplug and a replug between two calls give true once, then false.
    return std::exchange(changed_, false);
}

}  // namespace zemt
