/* The emulated USBasp behind libusb-1.0's calls: on Windows built as
 * libusb-1.0.dll and put beside avrdude.exe and the updater in place of the
 * real one; on Linux built as libusb-1.0.so.0, found first on the updater's
 * library path, for the updater's programmer watch. It has no hot-plug. */
#include <libusb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "usbasp_device.h"

/* Only the libusb functions leave the library. */
#ifdef _WIN32
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

/* libusb.h only declares these three structs, which leaves their contents to the library. Callers
   hold nothing but pointers to them, so the objects below serve by their addresses alone. */
struct libusb_context {
    int unused;
};
struct libusb_device {
    int unused;
};
struct libusb_device_handle {
    int unused;
};

static struct libusb_context context;
/* Two elements, so that two programmers on the bus have distinct pointers. usbasp_present never
   answers more than 2, which keeps the listing loop inside this array. */
static struct libusb_device devices_on_bus[2];
static struct libusb_device_handle handle;

EXPORTED int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    /* libusb allows a null ctx, meaning its default context, so there is then nothing to store. */
    if (ctx) *ctx = &context;
    return 0;
}

EXPORTED void LIBUSB_CALL libusb_exit(libusb_context* ctx) { (void)ctx; }

EXPORTED ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* ctx, libusb_device*** list) {
    (void)ctx;
    /* Must come before usbasp_present, which keeps using the fault it read first. Without this, a
       long-lived process would go on seeing the bus as it was at its first listing. */
    usbasp_look_again();
    /* Room for two devices and the NULL that ends a libusb list. calloc supplies that NULL: with
       one programmer, slot 0 is filled and slots 1 and 2 stay null. The count returned leaves the
       terminator out. */
    libusb_device** devices = calloc(3, sizeof *devices);
    if (!devices) return LIBUSB_ERROR_NO_MEM;
    ssize_t count = 0;
    while (count < usbasp_present()) devices[count] = &devices_on_bus[count], ++count;
    *list = devices;
    return count;
}

EXPORTED void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices) {
    (void)unref_devices;
    /* Frees the array alone. The devices in it are static and carry no reference count, so
       unref_devices changes nothing. */
    free(list);
}

EXPORTED int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc) {
    (void)dev;
    memset(desc, 0, sizeof *desc);
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->idVendor = USBASP_VENDOR_ID;
    desc->idProduct = USBASP_PRODUCT_ID;
    desc->iManufacturer = USBASP_MANUFACTURER_INDEX;
    desc->iProduct = USBASP_PRODUCT_INDEX;
    desc->bNumConfigurations = 1;
    return 0;
}

EXPORTED int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** dev_handle) {
    if (dev != &devices_on_bus[0] && dev != &devices_on_bus[1]) return LIBUSB_ERROR_NO_DEVICE;
    if (!usbasp_openable()) return LIBUSB_ERROR_ACCESS;
    if (!usbasp_has_driver()) return LIBUSB_ERROR_NOT_SUPPORTED;
    /* Reached only after the checks above pass, so the open log gets no line for a refused
       opening. */
    usbasp_open();
    *dev_handle = &handle;
    return 0;
}

EXPORTED void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle) {
    (void)dev_handle;
    /* Closes the flash file and marks the flash as not loaded, so the next request loads it afresh
       and sets the EEPROM back to 0xFF. A programmer that was pulled out stays gone. */
    usbasp_close();
}

EXPORTED int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle, uint8_t desc_index,
                                                            unsigned char* data, int length) {
    (void)dev_handle;
    const char* text = usbasp_string(desc_index);
    if (!text) return LIBUSB_ERROR_PIPE;
    /* Checked before the cast to size_t below, which would turn a negative length into a huge one. */
    if (length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    snprintf((char*)data, (size_t)length, "%s", text);
    return (int)strlen((const char*)data);
}

EXPORTED int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type,
                                                 uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                                                 unsigned char* data, uint16_t wLength, unsigned int timeout) {
    (void)dev_handle;
    (void)request_type;
    (void)timeout;
    /* The 16-bit wValue and wIndex together carry a long address: 0x12345 arrives as wValue 0x2345
       and wIndex 0x0001, and the model joins them again. */
    const int count = usbasp_request(bRequest, wValue, wIndex, data, wLength);
    /* USBASP_GONE is singled out first because it is negative as well; what remains below zero
       becomes a pipe error, and zero or more is the byte count. */
    return count == USBASP_GONE ? LIBUSB_ERROR_NO_DEVICE : count < 0 ? LIBUSB_ERROR_PIPE : count;
}

/* What the updater's programmer watch asks besides: no hot-plug, and so no
 * events to wait on. */
EXPORTED int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
    (void)capability;
    /* Zero for whatever capability is asked, hot-plug included, so a caller learns of changes by
       listing the bus again. */
    return 0;
}

EXPORTED int LIBUSB_CALL libusb_hotplug_register_callback(libusb_context* ctx, int events, int flags, int vendor_id,
                                                          int product_id, int dev_class,
                                                          libusb_hotplug_callback_fn cb_fn, void* user_data,
                                                          libusb_hotplug_callback_handle* callback_handle) {
    (void)ctx, (void)events, (void)flags, (void)vendor_id, (void)product_id, (void)dev_class, (void)cb_fn;
    (void)user_data, (void)callback_handle;
    /* The callback is not kept and callback_handle is left unwritten, so there is nothing for the
       deregister call to undo. */
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

EXPORTED void LIBUSB_CALL libusb_hotplug_deregister_callback(libusb_context* ctx,
                                                             libusb_hotplug_callback_handle callback_handle) {
    (void)ctx, (void)callback_handle;
}

EXPORTED const struct libusb_pollfd** LIBUSB_CALL libusb_get_pollfds(libusb_context* ctx) {
    (void)ctx;
    /* No descriptors to watch, and nothing allocated, which is why libusb_free_pollfds has an
       empty body. */
    return NULL;
}

EXPORTED void LIBUSB_CALL libusb_free_pollfds(const struct libusb_pollfd** pollfds) { (void)pollfds; }

EXPORTED int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* ctx, struct timeval* tv,
                                                                int* completed) {
    (void)ctx, (void)tv, (void)completed;
    /* Reports success at once, without waiting for tv or writing to completed. */
    return 0;
}

EXPORTED const char* LIBUSB_CALL libusb_error_name(int errcode) {
    switch (errcode) {
        case LIBUSB_ERROR_ACCESS: return "LIBUSB_ERROR_ACCESS";
        case LIBUSB_ERROR_NOT_SUPPORTED: return "LIBUSB_ERROR_NOT_SUPPORTED";
        case LIBUSB_ERROR_NO_DEVICE: return "LIBUSB_ERROR_NO_DEVICE";
        /* Other codes share this name, among them the pipe, memory and parameter errors returned
           above. The names are string literals, so the caller must not free them. */
        default: return "LIBUSB_ERROR_OTHER";
    }
}
