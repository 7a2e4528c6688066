/*
 * The emulated USBasp programmer and the ATmega2560 behind it, for the tests:
 * one device model, bound to avrdude through either libusb API.
 *
 *   ZEMT_USBASP_FLASH=file        the 256 KiB flash, kept in this file (made, erased, if missing)
 *   ZEMT_USBASP_FAULT=none        no USBasp on the bus
 *                    =noaccess    listed, but cannot be opened (no USB permission)
 *                    =notarget    the programmer answers, the target does not
 *                    =verify      the byte at 0x0010 is stored with its lowest set bit cleared
 *                    =unplug-write:N  pulled out once N flash pages have been written
 *                    =unplug-read:N   pulled out after N flash reads
 *                                 (from then on every request fails as for a removed device)
 *   ZEMT_USBASP_FAULT_FILE=file   the fault read from this file instead, when the variable is not
 *                                 set, so that one updater can meet a new fault at every run
 *   ZEMT_USBASP_PAGE_DELAY_MS=n   time taken to program, or read back, each 256-byte page
 */
#ifndef USBASP_DEVICE_H
#define USBASP_DEVICE_H

#include <stdint.h>

#define USBASP_VENDOR_ID 0x16c0
#define USBASP_PRODUCT_ID 0x05dc
#define USBASP_MANUFACTURER_INDEX 1
#define USBASP_PRODUCT_INDEX 2

/* Whether a USBasp is on the bus, and whether it may be opened. */
int usbasp_present(void);
int usbasp_openable(void);

/* Opening loads the flash from its file; every change is written back at once. */
void usbasp_open(void);
void usbasp_close(void);

/* A string descriptor's text, or NULL. */
const char* usbasp_string(int index);

/* One vendor request: the bytes answered or taken, USBASP_STALLED, or
 * USBASP_GONE once the programmer has been pulled out. */
#define USBASP_STALLED (-1)
#define USBASP_GONE (-2)
int usbasp_request(int request, int value, int index, uint8_t* data, int size);

#endif
