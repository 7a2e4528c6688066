/*
 * An emulated USBasp programmer with an ATmega2560 behind it, for the tests.
 * Loaded into the real avrdude with LD_PRELOAD, it stands in for the libusb
 * functions avrdude's usbasp driver calls and answers the USBasp requests as
 * the programmer and the part would.
 *
 *   ZEMT_USBASP_FLASH=file        the 256 KiB flash, kept in this file (made, erased, if missing)
 *   ZEMT_USBASP_FAULT=none        no USBasp on the bus
 *                    =noaccess    listed, but cannot be opened (no USB permission)
 *                    =notarget    the programmer answers, the target does not
 *                    =verify      the byte at 0x0010 is stored with its lowest set bit cleared
 *   ZEMT_USBASP_PAGE_DELAY_MS=n   time taken to program, or read back, each 256-byte page
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <usb.h>

enum {
    FUNC_CONNECT = 1, FUNC_DISCONNECT = 2, FUNC_TRANSMIT = 3, FUNC_READFLASH = 4, FUNC_ENABLEPROG = 5,
    FUNC_WRITEFLASH = 6, FUNC_READEEPROM = 7, FUNC_WRITEEEPROM = 8, FUNC_SETLONGADDRESS = 9,
    FUNC_SETISPSCK = 10, FUNC_GETCAPABILITIES = 127
};

#define FLASH_SIZE (256u * 1024u)
#define EEPROM_SIZE 4096u
#define PAGE_SIZE 256u
#define VERIFY_FAULT_ADDRESS 0x0010u

static struct usb_bus bus;
static struct usb_device device;
static int handle_token;
static const char *last_error = "no error";

static uint8_t *flash;
static uint8_t eeprom[EEPROM_SIZE];
static uint8_t fuses[3] = {0x62, 0x99, 0xFF}; /* low, high, extended: the part's defaults */
static uint8_t lock_bits = 0xFF;
static uint32_t long_address;
static uint8_t extended_address;
static int programming;

static const char *fault(void) {
    const char *value = getenv("ZEMT_USBASP_FAULT");
    return value ? value : "";
}

static void map_flash(void) {
    if (flash) return;
    const char *path = getenv("ZEMT_USBASP_FLASH");
    int fd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
    if (fd >= 0) {
        struct stat status;
        int fresh = fstat(fd, &status) == 0 && status.st_size < (off_t)FLASH_SIZE;
        if (fresh && ftruncate(fd, FLASH_SIZE) == 0) {
            uint8_t *erased = malloc(FLASH_SIZE);
            memset(erased, 0xFF, FLASH_SIZE);
            if (pwrite(fd, erased, FLASH_SIZE, 0) != (ssize_t)FLASH_SIZE) perror("usbasp-sim");
            free(erased);
        }
        flash = mmap(NULL, FLASH_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (flash == MAP_FAILED) flash = NULL;
    }
    if (!flash) { /* no file named: a flash that lives as long as the process */
        flash = malloc(FLASH_SIZE);
        memset(flash, 0xFF, FLASH_SIZE);
    }
    memset(eeprom, 0xFF, sizeof eeprom);
}

static void sleep_ms(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

/* Real hardware takes its time over every page. */
static void page_done(uint32_t address) {
    const char *delay = getenv("ZEMT_USBASP_PAGE_DELAY_MS");
    if (delay && (address + 1) % PAGE_SIZE == 0) sleep_ms(atol(delay));
}

/* Programming only clears bits, as on the real part: a missing erase shows. */
static void program_flash_byte(uint32_t address, uint8_t value) {
    if (address >= FLASH_SIZE) return;
    if (address == VERIFY_FAULT_ADDRESS && strcmp(fault(), "verify") == 0) value &= (uint8_t)(value - 1);
    flash[address] &= value;
}

/* One 4-byte serial programming instruction; the answer's last byte carries the data. */
static void isp_instruction(const uint8_t in[4], uint8_t out[4]) {
    static const uint8_t signature[3] = {0x1E, 0x98, 0x01};
    out[0] = 0;
    out[1] = in[0];
    out[2] = in[1];
    out[3] = in[2];
    const uint32_t word = ((uint32_t)extended_address << 16) | ((uint32_t)in[1] << 8) | in[2];
    switch (in[0]) {
    case 0xAC:
        if (in[1] == 0x53) programming = 1;
        else if (in[1] == 0x80) { /* chip erase */
            memset(flash, 0xFF, FLASH_SIZE);
            memset(eeprom, 0xFF, sizeof eeprom);
            lock_bits = 0xFF;
        }
        else if (in[1] == 0xA0) fuses[0] = in[3];
        else if (in[1] == 0xA8) fuses[1] = in[3];
        else if (in[1] == 0xA4) fuses[2] = in[3];
        else if (in[1] == 0xE0) lock_bits &= in[3];
        break;
    case 0x30: out[3] = signature[in[2] % 3]; break;
    case 0x50: out[3] = in[1] == 0x08 ? fuses[2] : fuses[0]; break;
    case 0x58: out[3] = in[1] == 0x08 ? fuses[1] : lock_bits; break;
    case 0xF0: out[3] = 0; break; /* never busy */
    case 0x4D: extended_address = in[2]; break;
    case 0x20: out[3] = word * 2 < FLASH_SIZE ? flash[word * 2] : 0xFF; break;
    case 0x28: out[3] = word * 2 + 1 < FLASH_SIZE ? flash[word * 2 + 1] : 0xFF; break;
    case 0xA0: out[3] = eeprom[(((uint32_t)in[1] << 8) | in[2]) % EEPROM_SIZE]; break;
    case 0xC0: eeprom[(((uint32_t)in[1] << 8) | in[2]) % EEPROM_SIZE] = in[3]; break;
    default: break;
    }
}

/* ---- the libusb-0.1 functions avrdude's usbasp driver uses ---- */

void usb_init(void) {}

int usb_find_busses(void) { return 1; }

int usb_find_devices(void) {
    memset(&bus, 0, sizeof bus);
    memset(&device, 0, sizeof device);
    strcpy(bus.dirname, "001");
    if (strcmp(fault(), "none") == 0) return 0;
    strcpy(device.filename, "002");
    device.bus = &bus;
    device.descriptor.bLength = sizeof device.descriptor;
    device.descriptor.idVendor = 0x16c0;
    device.descriptor.idProduct = 0x05dc;
    device.descriptor.iManufacturer = 1;
    device.descriptor.iProduct = 2;
    bus.devices = &device;
    return 1;
}

struct usb_bus *usb_get_busses(void) { return &bus; }

usb_dev_handle *usb_open(struct usb_device *dev) {
    if (dev != &device || strcmp(fault(), "noaccess") == 0) {
        last_error = "could not open: Permission denied";
        return NULL;
    }
    map_flash();
    return (usb_dev_handle *)&handle_token;
}

int usb_close(usb_dev_handle *dev) {
    (void)dev;
    if (flash) msync(flash, FLASH_SIZE, MS_SYNC);
    return 0;
}

int usb_get_string_simple(usb_dev_handle *dev, int index, char *buf, size_t buflen) {
    (void)dev;
    const char *text = index == 1 ? "www.fischl.de" : index == 2 ? "USBasp" : NULL;
    if (!text || buflen == 0) {
        last_error = "no such string";
        return -1;
    }
    snprintf(buf, buflen, "%s", text);
    return (int)strlen(buf);
}

char *usb_strerror(void) { return (char *)last_error; }

int usb_control_msg(usb_dev_handle *dev, int requesttype, int request, int value, int index, char *bytes,
                    int size, int timeout) {
    (void)dev;
    (void)requesttype;
    (void)timeout;
    uint8_t *data = (uint8_t *)bytes;
    const uint8_t command[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)index, (uint8_t)(index >> 8)};
    switch (request) {
    case FUNC_GETCAPABILITIES:
        memset(data, 0, (size_t)(size < 4 ? size : 4));
        return size < 4 ? size : 4;
    case FUNC_SETISPSCK:
        if (size > 0) data[0] = 0;
        return size > 0 ? 1 : 0;
    case FUNC_CONNECT:
        return 0;
    case FUNC_DISCONNECT:
        programming = 0;
        return 0;
    case FUNC_ENABLEPROG:
        programming = strcmp(fault(), "notarget") != 0;
        if (size > 0) data[0] = programming ? 0 : 1;
        return size > 0 ? 1 : 0;
    case FUNC_TRANSMIT:
        if (!programming) { /* nobody answers on the wires */
            memset(data, 0xFF, (size_t)(size < 4 ? size : 4));
            return size < 4 ? size : 4;
        }
        if (size < 4) return -EIO;
        isp_instruction(command, data);
        return 4;
    case FUNC_SETLONGADDRESS:
        long_address = (uint32_t)value | ((uint32_t)index << 16);
        return 0;
    case FUNC_READFLASH:
        for (int k = 0; k < size; ++k, ++long_address) {
            data[k] = long_address < FLASH_SIZE ? flash[long_address] : 0xFF;
            page_done(long_address);
        }
        return size;
    case FUNC_WRITEFLASH:
        for (int k = 0; k < size; ++k, ++long_address) {
            program_flash_byte(long_address, data[k]);
            page_done(long_address);
        }
        return size;
    case FUNC_READEEPROM:
        for (int k = 0; k < size; ++k, ++long_address) data[k] = eeprom[long_address % EEPROM_SIZE];
        return size;
    case FUNC_WRITEEEPROM:
        for (int k = 0; k < size; ++k, ++long_address) eeprom[long_address % EEPROM_SIZE] = data[k];
        return size;
    default:
        last_error = "unknown request";
        return -EPIPE;
    }
}
