/* The emulated USBasp behind the libusb-1.0 calls of avrdude.exe: built as
 * libusb-1.0.dll and put beside avrdude.exe in place of the real one. */
#include <libusb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "usbasp_device.h"

/* Only the libusb functions leave the DLL. */
#define EXPORTED __declspec(dllexport)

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
static struct libusb_device device;
static struct libusb_device_handle handle;

EXPORTED int LIBUSB_CALL libusb_init(libusb_context** ctx) {
    if (ctx) *ctx = &context;
    return 0;
}

EXPORTED void LIBUSB_CALL libusb_exit(libusb_context* ctx) { (void)ctx; }

EXPORTED ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* ctx, libusb_device*** list) {
    (void)ctx;
    libusb_device** devices = calloc(2, sizeof *devices);
    if (!devices) return LIBUSB_ERROR_NO_MEM;
    ssize_t count = 0;
    if (usbasp_present()) devices[count++] = &device;
    *list = devices;
    return count;
}

EXPORTED void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices) {
    (void)unref_devices;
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
    if (dev != &device) return LIBUSB_ERROR_NO_DEVICE;
    if (!usbasp_openable()) return LIBUSB_ERROR_ACCESS;
    usbasp_open();
    *dev_handle = &handle;
    return 0;
}

EXPORTED void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle) {
    (void)dev_handle;
    usbasp_close();
}

EXPORTED int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle, uint8_t desc_index,
                                                            unsigned char* data, int length) {
    (void)dev_handle;
    const char* text = usbasp_string(desc_index);
    if (!text) return LIBUSB_ERROR_PIPE;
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
    const int count = usbasp_request(bRequest, wValue, wIndex, data, wLength);
    return count == USBASP_GONE ? LIBUSB_ERROR_NO_DEVICE : count < 0 ? LIBUSB_ERROR_PIPE : count;
}
