/* The emulated USBasp behind the libusb-0.1 calls of Debian's avrdude,
 * loaded into it with LD_PRELOAD. */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <usb.h>

#include "usbasp_device.h"

/* The one bus and the one device are static, and usb_find_devices refills them in place, so
   pointers handed out earlier stay valid and show the newest listing. */
static struct usb_bus bus;
static struct usb_device device;
/* Only its address matters: usb_open returns it as a non-null handle, and the calls here ignore
   it, since the device model keeps its state for the whole process. */
static int handle_token;
static const char* last_error = "no error";

void usb_init(void) {}

int usb_find_busses(void) { return 1; }

int usb_find_devices(void) {
    /* Cleared first, so that with no programmer present bus.devices stays NULL and a walk over the
       bus finds nothing. */
    memset(&bus, 0, sizeof bus);
    memset(&device, 0, sizeof device);
    strcpy(bus.dirname, "001");
    if (!usbasp_present()) return 0;
    strcpy(device.filename, "002");
    device.bus = &bus;
    device.descriptor.bLength = sizeof device.descriptor;
    device.descriptor.idVendor = USBASP_VENDOR_ID;
    device.descriptor.idProduct = USBASP_PRODUCT_ID;
    device.descriptor.iManufacturer = USBASP_MANUFACTURER_INDEX;
    device.descriptor.iProduct = USBASP_PRODUCT_INDEX;
    bus.devices = &device;
    return 1;
}

struct usb_bus* usb_get_busses(void) {
    return &bus;
}

usb_dev_handle* usb_open(struct usb_device* dev) {
    if (dev != &device || !usbasp_openable()) {
        last_error = "could not open: Permission denied";
        return NULL;
    }
    usbasp_open();
    return (usb_dev_handle*)&handle_token;
}

int usb_close(usb_dev_handle* dev) {
    (void)dev;
    usbasp_close();
    return 0;
}

int usb_get_string_simple(usb_dev_handle* dev, int index, char* buf, size_t buflen) {
    (void)dev;
    const char* text = usbasp_string(index);
    if (!text || buflen == 0) {
        last_error = "no such string";
        return -1;
    }
    snprintf(buf, buflen, "%s", text);
    /* Measured after the cut: "USBasp" into a buffer of 4 leaves "USB" and returns 3. */
    return (int)strlen(buf);
}

char* usb_strerror(void) { return (char*)last_error; }

int usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int index, char* bytes, int size,
                    int timeout) {
    (void)dev;
    (void)requesttype;
    (void)timeout;
    const int count = usbasp_request(request, value, index, (uint8_t*)bytes, size);
    /* Tested before the general check below, since USBASP_GONE (-2) is negative too and would be
       reported as a stall. */
    if (count == USBASP_GONE) {
        last_error = "No such device";
        return -ENODEV;
    }
    if (count < 0) {
        last_error = "request stalled";
        return -EPIPE;
    }
    return count;
}
