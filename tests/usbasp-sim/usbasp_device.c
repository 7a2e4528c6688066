/* The emulated USBasp and ATmega2560: the requests avrdude's usbasp driver
 * sends, answered as the programmer and the part would. */
#include "usbasp_device.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#include <unistd.h>
#endif

enum {
    FUNC_CONNECT = 1,
    FUNC_DISCONNECT = 2,
    FUNC_TRANSMIT = 3,
    FUNC_READFLASH = 4,
    FUNC_ENABLEPROG = 5,
    FUNC_WRITEFLASH = 6,
    FUNC_READEEPROM = 7,
    FUNC_WRITEEEPROM = 8,
    FUNC_SETLONGADDRESS = 9,
    FUNC_SETISPSCK = 10,
    FUNC_GETCAPABILITIES = 127
};

#define FLASH_SIZE (256u * 1024u)
#define EEPROM_SIZE 4096u
#define PAGE_SIZE 256u
#define VERIFY_FAULT_ADDRESS 0x0010u
#define EESAVE 0x08u      /* of the high fuse: programmed (0), a chip erase keeps the EEPROM */
#define READ_LOCKED 0x03u /* of the lock byte: LB1 and LB2 programmed (0), reads give nothing */

static uint8_t flash[FLASH_SIZE];
static FILE* flash_file;
static int opened;
static uint8_t eeprom[EEPROM_SIZE];
static FILE* eeprom_file;
static uint8_t fuses[3] = {0xFF, 0xD8, 0xFD}; /* low, high, extended: as ATmega2560 boards ship */
static uint8_t lock_bits = 0xFF;
static FILE* fuses_file; /* low, high, extended fuse and lock byte, kept across runs as the part keeps them */
static uint32_t long_address;
static uint8_t extended_address;
static int programming;

/* Read once per listing of the bus: every avrdude run is a process of its
 * own, and the updater's watch lists the bus each time it looks. */
static int looked;
void usbasp_look_again(void) { looked = 0; }

static const char* fault(void) {
    static char value[32];
    if (!looked) {
        value[0] = 0;
        looked = 1;
        const char* variable = getenv("ZEMT_USBASP_FAULT");
        const char* path = getenv("ZEMT_USBASP_FAULT_FILE");
        if (variable) {
            snprintf(value, sizeof value, "%s", variable);
        } else if (path) {
            FILE* file = fopen(path, "rb");
            if (file) {
                const size_t count = fread(value, 1, sizeof value - 1, file);
                value[count] = 0;
                value[strcspn(value, "\r\n")] = 0;
                fclose(file);
            }
        }
    }
    return value;
}

/* N of a fault "name:N", or -1 when the fault is another. */
static long fault_count(const char* name) {
    const size_t length = strlen(name);
    return strncmp(fault(), name, length) == 0 && fault()[length] == ':' ? atol(fault() + length + 1) : -1;
}

/* Pulled out: counted over the whole process, as the programmer is one. */
static int gone;
static uint32_t flash_bytes_written;
static long flash_reads;
static long eeprom_bytes_read, eeprom_bytes_written, eeprom_bytes_verified;
static int chip_erased;

int usbasp_present(void) { return strcmp(fault(), "none") == 0 ? 0 : strcmp(fault(), "two") == 0 ? 2 : 1; }
int usbasp_openable(void) { return strcmp(fault(), "noaccess") != 0; }
int usbasp_has_driver(void) { return strcmp(fault(), "nodriver") != 0; }

/* Every change reaches the file at once, so a killed avrdude leaves what
 * it wrote, as a real chip would keep it. */
static void flash_changed(uint32_t from, uint32_t count) {
    if (!flash_file || fseek(flash_file, (long)from, SEEK_SET) != 0) return;
    if (fwrite(flash + from, 1, count, flash_file) != count || fflush(flash_file) != 0) perror("usbasp-sim");
}

static void eeprom_changed(uint32_t from, uint32_t count) {
    if (!eeprom_file || fseek(eeprom_file, (long)from, SEEK_SET) != 0) return;
    if (fwrite(eeprom + from, 1, count, eeprom_file) != count || fflush(eeprom_file) != 0) perror("usbasp-sim");
}

static void fuses_changed(void) {
    const uint8_t bytes[4] = {fuses[0], fuses[1], fuses[2], lock_bits};
    if (!fuses_file || fseek(fuses_file, 0, SEEK_SET) != 0) return;
    if (fwrite(bytes, 1, sizeof bytes, fuses_file) != sizeof bytes || fflush(fuses_file) != 0) perror("usbasp-sim");
}

static int read_locked(void) { return (lock_bits & READ_LOCKED) == 0; }

/* Opening alone reads nothing: the memories are loaded from their files at
 * the first request, as a program that only reads the names never touches it. */
void usbasp_open(void) {
    const char* log = getenv("ZEMT_USBASP_OPEN_LOG");
    FILE* opens = log ? fopen(log, "a") : NULL;
    if (opens) {
#ifdef _WIN32
        fprintf(opens, "opened by %lu\n", (unsigned long)GetCurrentProcessId());
#else
        fprintf(opens, "opened by %ld\n", (long)getpid());
#endif
        fclose(opens);
    }
}

/* A memory kept in a file: read whole, or made erased when missing or short. */
static FILE* load_memory(const char* variable, uint8_t* memory, size_t size) {
    memset(memory, 0xFF, size);
    const char* path = getenv(variable);
    if (!path) return NULL;
    FILE* file = fopen(path, "r+b");
    if (file && fread(memory, 1, size, file) == size) return file;
    if (file) fclose(file);
    memset(memory, 0xFF, size);
    file = fopen(path, "w+b");
    if (file && (fwrite(memory, 1, size, file) != size || fflush(file) != 0)) perror("usbasp-sim");
    return file;
}

static uint8_t byte_setting(const char* variable, uint8_t fallback) {
    const char* value = getenv(variable);
    return value && *value ? (uint8_t)strtoul(value, NULL, 16) : fallback;
}

static void load_memories(void) {
    if (opened) return;
    opened = 1;
    eeprom_file = load_memory("ZEMT_USBASP_EEPROM", eeprom, sizeof eeprom);
    fuses[1] = byte_setting("ZEMT_USBASP_HIGH_FUSE", 0xD8);
    lock_bits = byte_setting("ZEMT_USBASP_LOCK", 0xFF);
    /* With a file for them, the fuses and the lock byte outlive the run: the
     * settings above only make the file the first time. */
    const char* fuses_path = getenv("ZEMT_USBASP_FUSES");
    if (fuses_path) {
        uint8_t bytes[4];
        fuses_file = fopen(fuses_path, "r+b");
        if (fuses_file && fread(bytes, 1, sizeof bytes, fuses_file) == sizeof bytes) {
            memcpy(fuses, bytes, 3);
            lock_bits = bytes[3];
        } else {
            if (fuses_file) fclose(fuses_file);
            fuses_file = fopen(fuses_path, "w+b");
            fuses_changed();
        }
    }
    memset(flash, 0xFF, sizeof flash);
    const char* path = getenv("ZEMT_USBASP_FLASH");
    if (!path) return; /* no file named: a flash that lives as long as the process */
    flash_file = fopen(path, "r+b");
    if (flash_file && fread(flash, 1, FLASH_SIZE, flash_file) == FLASH_SIZE) return;
    /* missing or short: made, erased */
    if (flash_file) fclose(flash_file);
    memset(flash, 0xFF, sizeof flash);
    flash_file = fopen(path, "w+b");
    flash_changed(0, FLASH_SIZE);
}

void usbasp_close(void) {
    if (flash_file) fclose(flash_file);
    if (eeprom_file) fclose(eeprom_file);
    if (fuses_file) fclose(fuses_file);
    flash_file = eeprom_file = fuses_file = NULL;
    opened = 0;
}

const char* usbasp_string(int index) {
    const int clone = strcmp(fault(), "othernames") == 0;
    if (index == USBASP_MANUFACTURER_INDEX) return clone ? "Clone Co" : "www.fischl.de";
    return index == USBASP_PRODUCT_INDEX ? (clone ? "ISP" : "USBasp") : NULL;
}

static void sleep_ms(long ms) {
#ifdef _WIN32
    Sleep((DWORD)ms);
#else
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
#endif
}

/* Real hardware takes its time over every page. */
static void page_done(uint32_t address) {
    const char* delay = getenv("ZEMT_USBASP_PAGE_DELAY_MS");
    if (delay && (address + 1) % PAGE_SIZE == 0) sleep_ms(atol(delay));
}

/* In microseconds, so that a real part's 9.6 ms a byte can be given. */
static void sleep_us(long us) {
#ifdef _WIN32
    Sleep((DWORD)((us + 999) / 1000));
#else
    struct timespec pause = {us / 1000000, (us % 1000000) * 1000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
#endif
}

static void eeprom_byte_done(void) {
    const char* delay = getenv("ZEMT_USBASP_EEPROM_BYTE_MS");
    if (delay) sleep_us((long)(strtod(delay, NULL) * 1000.0));
}

/* An EEPROM byte is erased and written in one go, as the real part does. */
static void program_eeprom_byte(uint32_t address, uint8_t value) {
    if (read_locked()) return;
    eeprom[address % EEPROM_SIZE] = value;
    eeprom_changed(address % EEPROM_SIZE, 1);
    ++eeprom_bytes_written;
    eeprom_byte_done();
}

static uint8_t eeprom_byte(uint32_t address) {
    ++eeprom_bytes_read;
    if (eeprom_bytes_written > 0 || chip_erased) ++eeprom_bytes_verified;
    return read_locked() ? 0x00 : eeprom[address % EEPROM_SIZE];
}

static uint8_t flash_byte(uint32_t address) {
    return address >= FLASH_SIZE ? 0xFF : read_locked() ? 0x00 : flash[address];
}

/* Programming only clears bits, as on the real part: a missing erase shows. */
static void program_flash_byte(uint32_t address, uint8_t value) {
    if (address >= FLASH_SIZE || read_locked()) return;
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
            if (in[1] == 0x53)
                programming = 1;
            else if (in[1] == 0x80) { /* chip erase */
                chip_erased = 1;
                memset(flash, 0xFF, FLASH_SIZE);
                flash_changed(0, FLASH_SIZE);
                if (fuses[1] & EESAVE) {
                    memset(eeprom, 0xFF, sizeof eeprom);
                    eeprom_changed(0, EEPROM_SIZE);
                }
                lock_bits = 0xFF;
                fuses_changed();
            } else if (strcmp(fault(), "refuse-fuse-write") == 0) {
                break; /* a part that takes no fuse write: its verification fails */
            } else if (in[1] == 0xA0 || in[1] == 0xA8 || in[1] == 0xA4 || in[1] == 0xE0) {
                if (in[1] == 0xA0) fuses[0] = in[3];
                if (in[1] == 0xA8) fuses[1] = in[3];
                if (in[1] == 0xA4) fuses[2] = in[3];
                if (in[1] == 0xE0) lock_bits &= in[3];
                fuses_changed();
            }
            break;
        case 0x30: out[3] = signature[in[2] % 3]; break;
        case 0x50: out[3] = in[1] == 0x08 ? fuses[2] : fuses[0]; break;
        case 0x58: out[3] = in[1] == 0x08 ? fuses[1] : lock_bits; break;
        case 0xF0: out[3] = 0; break; /* never busy */
        case 0x4D: extended_address = in[2]; break;
        case 0x20: out[3] = flash_byte(word * 2); break;
        case 0x28: out[3] = flash_byte(word * 2 + 1); break;
        case 0xA0: out[3] = eeprom_byte(((uint32_t)in[1] << 8) | in[2]); break;
        case 0xC0: program_eeprom_byte(((uint32_t)in[1] << 8) | in[2], in[3]); break;
        default: break;
    }
}

static int request_answered(int request, int value, int index, uint8_t* data, int size);

int usbasp_request(int request, int value, int index, uint8_t* data, int size) {
    load_memories();
    if (gone) return USBASP_GONE;
    /* A transfer that never returns, as a programmer that stopped answering gives. */
    const long hang = fault_count("hang-write"), hang_eeprom = fault_count("hang-eeprom-read");
    if ((hang >= 0 && flash_bytes_written >= (uint32_t)hang * PAGE_SIZE) ||
        (hang_eeprom >= 0 && eeprom_bytes_read >= hang_eeprom))
        for (;;) sleep_ms(60000);
    const int count = request_answered(request, value, index, data, size);
    const long pages = fault_count("unplug-write"), reads = fault_count("unplug-read");
    const long eeprom_reads = fault_count("unplug-eeprom-read"), eeprom_writes = fault_count("unplug-eeprom-write");
    const long eeprom_verified = fault_count("unplug-eeprom-verify");
    if (request == FUNC_WRITEFLASH && count > 0) flash_bytes_written += (uint32_t)count;
    if (request == FUNC_READFLASH) ++flash_reads;
    if ((pages >= 0 && flash_bytes_written >= (uint32_t)pages * PAGE_SIZE) || (reads >= 0 && flash_reads >= reads) ||
        (eeprom_reads >= 0 && eeprom_bytes_read >= eeprom_reads) ||
        (eeprom_writes >= 0 && eeprom_bytes_written >= eeprom_writes) ||
        (eeprom_verified >= 0 && eeprom_bytes_verified >= eeprom_verified))
        gone = 1;
    return count;
}

static int request_answered(int request, int value, int index, uint8_t* data, int size) {
    const uint8_t command[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)index, (uint8_t)(index >> 8)};
    switch (request) {
        case FUNC_GETCAPABILITIES: memset(data, 0, (size_t)(size < 4 ? size : 4)); return size < 4 ? size : 4;
        case FUNC_SETISPSCK:
            if (size > 0) data[0] = 0;
            return size > 0 ? 1 : 0;
        case FUNC_CONNECT: return 0;
        case FUNC_DISCONNECT: programming = 0; return 0;
        case FUNC_ENABLEPROG:
            programming = strcmp(fault(), "notarget") != 0;
            if (size > 0) data[0] = programming ? 0 : 1;
            return size > 0 ? 1 : 0;
        case FUNC_TRANSMIT:
            if (!programming) { /* nobody answers on the wires */
                memset(data, 0xFF, (size_t)(size < 4 ? size : 4));
                return size < 4 ? size : 4;
            }
            if (size < 4) return USBASP_STALLED;
            isp_instruction(command, data);
            return 4;
        case FUNC_SETLONGADDRESS: long_address = (uint32_t)value | ((uint32_t)index << 16); return 0;
        case FUNC_READFLASH:
            for (int k = 0; k < size; ++k, ++long_address) {
                data[k] = flash_byte(long_address);
                page_done(long_address);
            }
            return size;
        case FUNC_WRITEFLASH: {
            const uint32_t from = long_address;
            for (int k = 0; k < size; ++k, ++long_address) {
                program_flash_byte(long_address, data[k]);
                page_done(long_address);
            }
            if (from < FLASH_SIZE && size > 0)
                flash_changed(from, (uint32_t)size < FLASH_SIZE - from ? (uint32_t)size : FLASH_SIZE - from);
            return size;
        }
        case FUNC_READEEPROM:
            for (int k = 0; k < size; ++k, ++long_address) {
                data[k] = eeprom_byte(long_address);
                page_done(long_address);
            }
            return size;
        case FUNC_WRITEEEPROM:
            for (int k = 0; k < size; ++k, ++long_address) program_eeprom_byte(long_address, data[k]);
            return size;
        default: return USBASP_STALLED;
    }
}
