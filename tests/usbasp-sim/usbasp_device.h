/*
 * The emulated USBasp programmer and the ATmega2560 behind it, for the tests:
 * one device model, bound to avrdude through either libusb API.
 *
 *   ZEMT_USBASP_FLASH=file        the 256 KiB flash, kept in this file (made, erased, if missing)
 *   ZEMT_USBASP_EEPROM=file       the 4 KiB EEPROM, kept in this file (made, erased, if missing);
 *                                 without it, an erased EEPROM that lives as long as the process
 *   ZEMT_USBASP_HIGH_FUSE=hex     the high fuse at each opening (default D8, as boards ship:
 *                                 EESAVE, bit 3, unprogrammed, so a chip erase erases the EEPROM)
 *   ZEMT_USBASP_LOCK=hex          the lock byte at each opening (default FF). With LB1 and LB2
 *                                 programmed (bits 0 and 1 clear) every flash and EEPROM read
 *                                 gives 0x00 and nothing is programmed, until a chip erase
 *   ZEMT_USBASP_FUSES=file        the low, high and extended fuse and the lock byte, kept in this
 *                                 file across runs as the part keeps them; made from the two
 *                                 settings above when missing
 *   ZEMT_USBASP_EEPROM_BYTE_MS=n  time taken to program each EEPROM byte, fractions allowed (about
 *                                 9.6 through a real USBasp)
 *   ZEMT_USBASP_FAULT=none        no USBasp on the bus
 *                    =noaccess    listed, but cannot be opened (no USB permission)
 *                    =nodriver    listed, but libusb-1.0 cannot open it: no driver it can use
 *                    =othernames  names itself "Clone Co" / "ISP", which avrdude does not take
 *                    =two         two USBasps on the bus
 *                    =notarget    the programmer answers, the target does not
 *                    =verify      the byte at 0x0010 is stored with its lowest set bit cleared
 *                    =unplug-write:N  pulled out once N flash pages have been written
 *                    =hang-write:N    once N flash pages have been written, no transfer returns
 *                    =unplug-read:N   pulled out after N flash reads
 *                    =unplug-eeprom-read:N   pulled out once N EEPROM bytes have been read
 *                    =unplug-eeprom-write:N  pulled out once N EEPROM bytes have been written
 *                    =unplug-eeprom-verify:N pulled out once N EEPROM bytes have been read after
 *                                            the chip erase or an EEPROM write (avrdude's check)
 *                    =refuse-fuse-write      every fuse and lock write is ignored, so its
 *                                            verification fails
 *                    =hang-eeprom-read:N     once N EEPROM bytes have been read, no transfer returns
 *                                 (from then on every request fails as for a removed device)
 *   ZEMT_USBASP_FAULT_FILE=file   the fault read from this file instead, when the variable is not
 *                                 set, so that one updater can meet a new fault at every run
 *   ZEMT_USBASP_PAGE_DELAY_MS=n   time taken to program, or read back, each 256-byte page of the
 *                                 flash, and to read each 256 bytes of the EEPROM
 *   ZEMT_USBASP_OPEN_LOG=file     each opening appends "opened by PID" to this file
 *
 * A process that lists the bus again reads the fault again (the updater's
 * programmer watch lives as long as the window; avrdude lists it once).
 */
#ifndef USBASP_DEVICE_H
#define USBASP_DEVICE_H

#include <stdint.h>

#define USBASP_VENDOR_ID 0x16c0
#define USBASP_PRODUCT_ID 0x05dc
#define USBASP_MANUFACTURER_INDEX 1
#define USBASP_PRODUCT_INDEX 2

/* The fault read again, as a new listing of the bus sees it. */
void usbasp_look_again(void);
/* How many USBasps are on the bus, and whether they may be opened, and by libusb-1.0. */
int usbasp_present(void);
int usbasp_openable(void);
int usbasp_has_driver(void);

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
