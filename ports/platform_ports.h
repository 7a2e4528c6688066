#pragma once
// What a platform layer implements for the core: the directory search, the
// file probe, child processes, the working folder, the hand-over folders,
// large memory, the support log's folder and the USB bus. platform/posix/
// and platform/win32/ hold one class for each; a front end's kit names
// them. Paths and names are Text, UTF-8 as common/text.h states.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"

namespace zemt {

// The system the updater runs on: some failures have a next step of their
// own there, and a front end's kit names it.
enum class HostSystem { Posix, Windows };

// ---- The folder's firmware files

struct DirectoryEntry {
    Text name;                 // the entry's own name, without any folder
    bool isFirmwareCandidate;  // a regular file, or a link to one
};

// The system's wildcard directory search, as the catalogue uses it.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    // Starts a search for the pattern ("*" any run of characters, "?" one,
    // letters in any case). False when nothing matches or the search cannot start.
    virtual bool FindFirst(const Text& pattern, DirectoryEntry& entry) = 0;
    // False once no entry remains or the search fails.
    virtual bool FindNext(DirectoryEntry& entry) = 0;
    // Ends a search that FindFirst started.
    virtual void Close() = 0;
};

// Whether a name in the working folder is a firmware file that can be read
// now, and its bytes.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool IsRegularFile(const Text& name) const = 0;
    // The file's first bytes, at most limit of them; false when it cannot be read.
    virtual bool ReadAtMost(const Text& name, size_t limit, Text& bytes) const = 0;
};

// The folder the updater works in, and what a path given at start names.
class WorkingFolder {
public:
    enum class Kind { Missing, File, Folder, Other };
    virtual ~WorkingFolder() = default;
    // The current folder as the system writes it, for the user to read.
    virtual Text Current() const = 0;
    virtual Kind KindOf(const Text& path) const = 0;
    // False when the folder cannot be made the current one.
    virtual bool ChangeTo(const Text& folder) = 0;
    // The folder part of a path, empty for a bare name, and its last name.
    virtual Text FolderOf(const Text& path) const = 0;
    virtual Text NameOf(const Text& path) const = 0;
    // The full path of a name in the current folder.
    virtual Text FullPath(const Text& name) const = 0;
};

// ---- avrdude as a child process

struct ExitStatus {
    enum class Kind { Exited, Signalled, Unknown };
    Kind kind = Kind::Unknown;
    int code = 0;  // exit code, or the number of the signal
    bool Succeeded() const { return kind == Kind::Exited && code == 0; }
};

// What a window's wait can sleep on: the system's handles of the child's
// output and of its end (descriptors on POSIX, HANDLEs on Windows), -1 for
// none. Valid while the child lives.
struct WaitPoints {
    intptr_t output = -1;
    intptr_t end = -1;
    bool Any() const { return output != -1 || end != -1; }
};

// A child whose standard output and standard error flow into one pipe.
class ChildProcess {
public:
    enum class WaitResult { TimedOut, Ended, Failed };

    virtual ~ChildProcess() = default;
    // Waits at most the given time for the child to end. May return TimedOut
    // earlier, once output waits in the pipe.
    virtual WaitResult Wait(int milliseconds) = 0;
    // Reads at most capacity bytes of what waits in the pipe, as UTF-8 where
    // the system's tools write another code page. Never blocks: 0 when
    // nothing waits or the pipe has ended.
    virtual size_t Read(char* buffer, size_t capacity) = 0;
    // Valid once Wait has returned Ended.
    virtual ExitStatus Status() const = 0;
    // Ends the child and everything it started, for a run that no longer
    // answers: Asked where the system has a request a program may answer
    // (SIGTERM), Forced for certain (SIGKILL, or the end of a Windows job).
    // A later Wait sees the end.
    enum class Ending { Asked, Forced };
    virtual void End(Ending how) = 0;
    // What may wake a wait for it now; none by default. The output is left
    // out once it has ended.
    virtual WaitPoints Waitable() const { return {}; }
};

class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;
    // Starts arguments[0], found by the system's program search, with the
    // arguments as they are (no shell), in the given working folder (the
    // updater's own when empty). On failure gives null and the system's
    // reason in words.
    virtual std::unique_ptr<ChildProcess> StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                                  Text& failureReason) = 0;
    // The folder the program is found in, where it cannot run from there
    // (Windows cannot hand it the letters of that folder's name); nothing
    // where it can, or where it is not found. Asked at start, so that the
    // window says so before any click, and when a start fails, so that the
    // failure names the folder. Optional: POSIX hands every name over whole.
    virtual std::optional<Text> FolderItCannotRunFrom(const Text& /*program*/) { return std::nullopt; }
};

// ---- Where avrdude finds the image it is handed

// A folder made for one update, that only this user may open: it holds the
// image handed to avrdude, the files avrdude writes there of what it read
// of the device, and the settings handed back to it. avrdude starts in it,
// so every file is named without a folder. The platform removes the folder
// and every file in it when the object goes.
struct HandoverFailure;
class HandoverFolder {
public:
    virtual ~HandoverFolder() = default;
    // The folder's full path, for the child's working folder.
    virtual const Text& Path() const = 0;
    // Writes the bytes into a new file of that name in the folder; false,
    // and why, when it cannot.
    virtual bool Put(const Text& fileName, std::string_view bytes, HandoverFailure& failure) = 0;
    // The bytes of a file in the folder, at most limit + 1 of them, so that
    // a longer file shows as longer; none when it is missing or unreadable.
    virtual std::optional<std::string> Read(const Text& fileName, size_t limit) const = 0;
};

// Why a hand-over folder could not be made: the kind picks the owner's next
// step (a full disk wants room, a refused access another right), the
// reason is the system's, in words.
struct HandoverFailure {
    enum class Kind { DiskFull, AccessDenied, Other };
    Kind kind = Kind::Other;
    Text reason;
};

// Every hand-over folder's name starts so, on every system: RemoveLeftBehind
// looks at those alone. A folder without its lock file counts as left
// behind only once it is older than kUnlockedHandoverFolderAge: an updater
// makes the lock file right after the folder.
inline constexpr std::string_view kHandoverFolderPrefix = "zemt-riro-updater-";
inline constexpr std::chrono::minutes kUnlockedHandoverFolderAge{10};

class HandoverFolders {
public:
    virtual ~HandoverFolders() = default;
    // Makes a new folder and puts the bytes into a file of that name in it;
    // null, and why, when either fails.
    virtual std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes,
                                                 HandoverFailure& failure) = 0;
    // Removes this user's hand-over folders that an updater which was killed
    // left behind; never one that a running updater holds. Once, at start.
    virtual void RemoveLeftBehind() = 0;
};

// ---- Memory for a raw log of any size

// Memory in regions of kRegionBytes, aligned to their size; a platform backs them
// with huge pages where it has them.
class LargeMemory {
public:
    static constexpr size_t kRegionBytes = size_t{2} << 20;
    virtual ~LargeMemory() = default;
    // A region of kRegionBytes, or nullptr when the system gives none.
    virtual void* TakeRegion() = 0;
    virtual void GiveBack(void* region) = 0;
    // Backs the whole pages of a small block that is about to be written,
    // all in one call where the platform can: a page fault for each page
    // costs far more. True when it did.
    virtual bool FillNow(void* start, size_t bytes) = 0;
};

// ---- The programmer on USB

// A pair of USB numbers that a programmer goes by.
struct UsbId {
    uint16_t vendor, product;
};
constexpr bool IsAmong(std::span<const UsbId> ids, uint16_t vendor, uint16_t product) {
    for (const UsbId& id : ids)
        if (id.vendor == vendor && id.product == product) return true;
    return false;
}

// A device with a programmer's USB numbers, as the system's libusb sees it.
struct UsbDevice {
    enum class Opening {
        NotTried,      // not opened: a run is under way
        Opened,        // opened and closed again; its names were read
        NoPermission,  // this user may not open it
        NoDriver,      // no driver that libusb, and so avrdude, can use
        Failed,        // any other failure, said in failure
    };
    uint16_t vendor = 0, product = 0;
    Opening opening = Opening::NotTried;
    Text manufacturer = {};  // as the device names itself, once opened
    Text productName = {};
    Text failure = {};  // libusb's words for a failed opening
};

// The system's libusb, asked what avrdude's own libusb will see.
class UsbBus {
public:
    virtual ~UsbBus() = default;
    // False without a libusb to ask: the updater then says nothing of the programmer.
    virtual bool Available() const { return false; }
    // The devices with any of the numbers asked for. Each is opened only
    // when mayOpen, to read its names, and closed at once: a WinUSB device
    // takes one handle at a time, and avrdude needs it.
    virtual std::vector<UsbDevice> Programmers(std::span<const UsbId> /*ids*/, bool /*mayOpen*/) { return {}; }
    // Where the system's hot-plug events arrive, for the window to watch (descriptors
    // on POSIX); none where the system gives none or tells the window itself.
    virtual std::vector<intptr_t> EventHandles() const { return {}; }
    // Handles the events that wait on those handles; true when a device came or went.
    virtual bool TakeChange() { return false; }
};

// Where the system has no libusb to ask: the default, which says nothing.
inline UsbBus& NoUsbBus() {
    static UsbBus none;
    return none;
}

// ---- One update at a time on this computer

// A claim that no other updater on this computer, of any user, updates
// through the programmer while it is held: two avrdudes on one USBasp
// would each write into the other's device.
class UpdateClaim {
public:
    virtual ~UpdateClaim() = default;
};

class UpdateClaims {
public:
    virtual ~UpdateClaims() = default;
    // The claim, held until it is let go; null while another update holds
    // it. A claim lasts as long as its holder, and as long as any child that
    // the holder started while holding it (avrdude): an updater killed
    // during a flash leaves its claim with the avrdude that still runs.
    virtual std::unique_ptr<UpdateClaim> TryClaim() = 0;
};

// Where no claim is kept: every update may go on.
inline UpdateClaims& NoUpdateClaims() {
    struct Granted final : UpdateClaims {
        std::unique_ptr<UpdateClaim> TryClaim() override { return std::make_unique<UpdateClaim>(); }
    };
    static Granted none;
    return none;
}

// ---- The computer kept awake while an update runs

// What the system is told while an update writes the device: no sleep, no
// idle suspend, no shutdown. Let go when it is destroyed; a process that
// ends lets go of it too.
class AwakeHold {
public:
    virtual ~AwakeHold() = default;
};

class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Holds the computer awake until the hold is let go; `why` is the line
    // the system may show for it. `wentToSleep` is called, from the window's
    // event handling, when the system says that it goes to sleep all the
    // same (a forced sleep, a battery at its end) while the hold is held.
    // Where the system gives no hold (no logind, or it refuses), a hold
    // that does nothing: the update goes on, and nothing is said.
    virtual std::unique_ptr<AwakeHold> Hold(const Text& why, std::function<void()> wentToSleep) = 0;
};

// Where nothing keeps the computer awake.
inline KeepAwake& NoKeepAwake() {
    struct Nothing final : KeepAwake {
        std::unique_ptr<AwakeHold> Hold(const Text&, std::function<void()>) override {
            return std::make_unique<AwakeHold>();
        }
    };
    static Nothing none;
    return none;
}

// ---- The support log

// Where the support log keeps its files, and the system its records name.
class SupportLogPlace {
public:
    virtual ~SupportLogPlace() = default;
    // None when the system names no folder for it.
    virtual std::optional<std::filesystem::path> Path() const = 0;
    virtual Text SystemName() const = 0;
};

}  // namespace zemt
