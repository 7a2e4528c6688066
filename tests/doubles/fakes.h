#pragma once
// The test doubles of the tests and the benchmarks: in-memory controls, a
// folder of names for the directory search, and a scripted child.
#include <deque>
#include <functional>
#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form_parts.h"
#include "device/programmer_kind.h"

namespace zemt::testing {

// Every call the run makes, in order, for the tests that check the cycle.
using Trace = std::vector<std::string>;

class FakeField : public LineField {
public:
    explicit FakeField(Text initial = {}, Trace* trace = nullptr) : text(std::move(initial)), trace_(trace) {}
    Text GetText() const override { return text; }
    void SetText(const Text& value) override {
        text = value;
        if (trace_) trace_->push_back("pass");  // the interpreter writes Edit2 once per pass
    }
    Text text;

private:
    Trace* trace_;
};

class FakeStatusLog : public StatusLog {
public:
    void AppendLine(const Text& line) override { lines.push_back(line); }
    std::vector<Text> lines;
};

class FakeBar : public ProgressBar {
public:
    int Position() const override { return position; }
    void SetPosition(int value) override { position = value; }
    void SetFailed(bool value) override { failed = value; }
    int position = 0;
    bool failed = false;
};

class FakeButton : public PushButton {
public:
    enum class Focus { Button, Window, Elsewhere };
    void SetEnabled(bool value) override { enabled = value; }
    bool HasFocus() const override { return focus == Focus::Button; }
    void GiveFocusToWindow() override { focus = Focus::Window; }
    bool WindowHoldsFocus() const override { return focus == Focus::Window; }
    void TakeFocus() override { focus = Focus::Button; }
    bool enabled = true;
    Focus focus = Focus::Button;
};

// The list control in memory; the selection is the user's to set in a test.
class FakeFirmwareList : public FirmwareList {
public:
    int selected = -1;

protected:
    void AddItem(const Text&) override {}
    int CurrentIndex() const override { return selected; }
    void SetCurrentIndex(int index) override { selected = index; }
};

// A small good firmware image: one Intel HEX data record, a jmp at address
// 0 (the reset vector), and the end record.
inline const Text kGoodImage = ":040000000C9400005C\n:00000001FF\n";

// Hand-over folders in memory: each one made records its file's name and
// bytes, the files put into it, and whether it is still there. What avrdude
// writes into one of what it read of the device is `readings`: by default a
// part as boards ship (high fuse D8, unlocked) with a blank EEPROM.
class FakeHandoverFolders : public HandoverFolders {
public:
    struct Made {
        Text name;
        Text bytes;
        std::map<Text, std::string> put;  // the files the updater added
        bool removed = false;
    };
    std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes,
                                         HandoverFailure& failed) override {
        if (!failure.reason.empty()) {
            failed = failure;
            return nullptr;
        }
        made.push_back({fileName, Text(bytes), {}});
        return std::make_unique<Folder>(*this, made.size() - 1);
    }
    void RemoveLeftBehind() override { ++leftBehindRemovals; }
    std::vector<Made> made;
    HandoverFailure failure;     // when its reason is set, every Make fails with it
    HandoverFailure putFailure;  // when its reason is set, every Put fails with it
    std::map<Text, std::string> readings{
        {"hfuse.bin", "\xD8"}, {"lock.bin", "\xFF"}, {"eeprom.bin", std::string(4096, '\xFF')}};
    int leftBehindRemovals = 0;

private:
    class Folder : public HandoverFolder {
    public:
        Folder(FakeHandoverFolders& folders, size_t index)
            : folders_(folders), index_(index), path_("/run/handover-" + std::to_string(index)) {}
        ~Folder() override { folders_.made[index_].removed = true; }
        const Text& Path() const override { return path_; }
        bool Put(const Text& fileName, std::string_view bytes, HandoverFailure& failed) override {
            if (!folders_.putFailure.reason.empty()) {
                failed = folders_.putFailure;
                return false;
            }
            return folders_.made[index_].put.emplace(fileName, std::string(bytes)).second;
        }
        std::optional<std::string> Read(const Text& fileName, size_t limit) const override {
            const auto found = folders_.readings.find(fileName);
            if (found == folders_.readings.end()) return std::nullopt;
            return found->second.substr(0, limit + 1);
        }

    private:
        FakeHandoverFolders& folders_;
        size_t index_;
        Text path_;
    };
};

// A folder of names: the directory search yields them in their order and
// records the pattern asked for and each close; the probe finds each name
// not removed since, and reads it as its contents, a good image unless a
// test set others.
class FakeFolder : public DirectorySearch, public FileProbe {
public:
    explicit FakeFolder(std::vector<DirectoryEntry> entries) : entries_(std::move(entries)) {}
    explicit FakeFolder(const std::vector<Text>& names) {
        for (const auto& name : names) entries_.push_back({name, true});
    }
    bool FindFirst(const Text& searched, DirectoryEntry& entry) override {
        pattern = searched;
        next_ = 0;
        return FindNext(entry);
    }
    bool FindNext(DirectoryEntry& entry) override {
        if (next_ >= entries_.size()) return false;
        entry = entries_[next_++];
        return true;
    }
    void Close() override { ++closes; }
    void SetNames(const std::vector<Text>& names) {
        entries_.clear();
        for (const auto& name : names) entries_.push_back({name, true});
    }
    bool IsRegularFile(const Text& name) const override {
        return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.name == name; }) &&
               !removed.count(name);
    }
    bool ReadAtMost(const Text& name, size_t limit, Text& bytes) const override {
        ++reads;
        if (!IsRegularFile(name) || unreadable.count(name)) return false;
        const auto found = contents.find(name);
        bytes = (found == contents.end() ? kGoodImage : found->second).substr(0, limit);
        return true;
    }
    Text pattern;
    int closes = 0;
    std::set<Text> removed;
    std::set<Text> unreadable;
    std::map<Text, Text> contents;
    mutable int reads = 0;

private:
    std::vector<DirectoryEntry> entries_;
    size_t next_ = 0;
};

// The USB bus as libusb lists it: the devices a test puts there. Every
// read notes whether it might open them; a read that may not open any gives
// the devices unopened, as a platform's bus does during a run.
// The computer held awake: each hold and its end, in order, and the
// system's word that it goes to sleep all the same.
struct FakeKeepAwake : KeepAwake {
    struct Held : AwakeHold {
        Held(FakeKeepAwake& keep, std::function<void()> slept) : keep_(keep) { keep_.wentToSleep = std::move(slept); }
        ~Held() override {
            keep_.calls.push_back("let go");
            keep_.wentToSleep = nullptr;
        }
        FakeKeepAwake& keep_;
    };
    std::unique_ptr<AwakeHold> Hold(const Text& why, std::function<void()> slept) override {
        calls.push_back("hold: " + why);
        return std::make_unique<Held>(*this, std::move(slept));
    }
    std::vector<Text> calls;
    std::function<void()> wentToSleep;  // while held
};

// Another updater's update, as the claims of this computer tell it.
struct FakeUpdateClaims : UpdateClaims {
    std::unique_ptr<UpdateClaim> TryClaim() override {
        ++tries;
        return busy ? nullptr : std::make_unique<UpdateClaim>();
    }
    bool busy = false;
    int tries = 0;
};

class FakeUsbBus : public UsbBus {
public:
    bool Available() const override { return available; }
    // Lists, as a real bus does, only the devices with the numbers asked for.
    std::vector<UsbDevice> Programmers(std::span<const UsbId> ids, bool mayOpen) override {
        readsMayOpen.push_back(mayOpen);
        std::vector<UsbDevice> listed;
        for (const UsbDevice& device : devices) {
            if (!IsAmong(ids, device.vendor, device.product)) continue;
            listed.push_back(mayOpen ? device : UsbDevice{.vendor = device.vendor, .product = device.product});
        }
        return listed;
    }
    bool available = false;  // as on a system without libusb, until a test says otherwise
    std::vector<UsbDevice> devices;
    std::vector<bool> readsMayOpen;
};

// A USBasp as avrdude takes it, opened and named as the real one names itself.
inline UsbDevice OpenedUsbasp(UsbDevice::Opening opening = UsbDevice::Opening::Opened) {
    UsbDevice device{.vendor = kUsbasp.usbIds[0].vendor, .product = kUsbasp.usbIds[0].product, .opening = opening};
    if (opening == UsbDevice::Opening::Opened)
        device.manufacturer = Text(kUsbasp.ownNames.manufacturer), device.productName = Text(kUsbasp.ownNames.product);
    return device;
}

// Folders by their paths ("/" between names), each with the names in it;
// the listing follows the current folder.
class FakeWorkingFolder : public WorkingFolder {
public:
    FakeWorkingFolder(FakeFolder& listing, Text start, std::vector<Text> names)
        : current(std::move(start)), listing_(listing) {
        folders[current] = std::move(names);
    }
    Text Current() const override { return current; }
    Kind KindOf(const Text& path) const override {
        const Text full = Absolute(path);
        if (folders.count(full)) return Kind::Folder;
        const auto folder = folders.find(FolderOf(full));
        if (folder == folders.end()) return Kind::Missing;
        const auto& names = folder->second;
        return std::find(names.begin(), names.end(), NameOf(full)) != names.end() ? Kind::File : Kind::Missing;
    }
    bool ChangeTo(const Text& folder) override {
        const auto found = folders.find(Absolute(folder));
        if (found == folders.end()) return false;
        current = found->first;
        listing_.SetNames(found->second);
        return true;
    }
    Text FolderOf(const Text& path) const override {
        const size_t slash = path.rfind('/');
        return slash == Text::npos ? Text() : slash == 0 ? Text("/") : path.substr(0, slash);
    }
    Text NameOf(const Text& path) const override {
        const size_t slash = path.rfind('/');
        return slash == Text::npos ? path : path.substr(slash + 1);
    }
    Text FullPath(const Text& name) const override { return current + "/" + name; }
    std::map<Text, std::vector<Text>> folders;
    Text current;

private:
    Text Absolute(const Text& path) const { return path.starts_with('/') ? path : current + "/" + path; }
    FakeFolder& listing_;
};

class FakePump : public MessagePump {
public:
    explicit FakePump(Trace* trace = nullptr) : trace_(trace) {}
    void ProcessMessages() override {
        if (trace_) trace_->push_back("pump");
        if (onPump) onPump();
    }
    std::function<void()> onPump;

private:
    Trace* trace_;
};

// A child that ends after a given number of waits and hands out scripted reads.
class FakeChild : public ChildProcess {
public:
    FakeChild(int waitsUntilEnd, std::deque<std::string> reads, ExitStatus status, Trace* trace, int throwOnRead = -1,
              WaitPoints waitable = {}, bool ignoresAskedEnd = false)
        : ignoresAskedEnd_(ignoresAskedEnd),
          waitsLeft_(waitsUntilEnd),
          reads_(std::move(reads)),
          status_(status),
          trace_(trace),
          throwOnRead_(throwOnRead),
          waitable_(waitable) {}
    ~FakeChild() override {
        if (trace_) trace_->push_back("close");
    }

    WaitResult Wait(int milliseconds) override {
        if (trace_) trace_->push_back("wait " + std::to_string(milliseconds));
        return --waitsLeft_ > 0 ? WaitResult::TimedOut : WaitResult::Ended;
    }
    // Ends at the next wait, by the signal a POSIX child would get, unless
    // it ignores the request.
    void End(Ending how) override {
        if (trace_) trace_->push_back(how == Ending::Asked ? "end asked" : "end forced");
        if (how == Ending::Asked && ignoresAskedEnd_) return;
        waitsLeft_ = 1;
        status_ = ExitStatus{ExitStatus::Kind::Signalled, how == Ending::Asked ? 15 : 9};
    }
    size_t Read(char* buffer, size_t capacity) override {
        if (readsDone_++ == throwOnRead_) throw std::runtime_error("Out of memory");
        std::string chunk;
        if (!reads_.empty()) {
            chunk = reads_.front();
            reads_.pop_front();
        }
        if (chunk.size() > capacity) {  // what a real pipe does: the rest stays for the next read
            reads_.push_front(chunk.substr(capacity));
            chunk.resize(capacity);
        }
        chunk.copy(buffer, chunk.size());
        if (trace_) trace_->push_back("read " + std::to_string(chunk.size()));
        return chunk.size();
    }
    ExitStatus Status() const override { return status_; }
    WaitPoints Waitable() const override { return waitable_; }

private:
    bool ignoresAskedEnd_;
    int waitsLeft_;
    std::deque<std::string> reads_;
    ExitStatus status_;
    Trace* trace_;
    int throwOnRead_;
    int readsDone_ = 0;
    WaitPoints waitable_;
};

class FakeLauncher : public ChildLauncher {
public:
    std::unique_ptr<ChildProcess> StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                          Text& failureReason) override {
        started.push_back(arguments);
        startedIn.push_back(workingFolder);
        if (unreachableFolder) {
            failureReason = "Windows cannot hand it the letters of its folder's name";
            return nullptr;
        }
        if (!startFailure.empty()) {
            failureReason = startFailure;
            return nullptr;
        }
        if (ReadsSettings(arguments))
            return std::make_unique<FakeChild>(static_cast<int>(settingsReads.size()) + 1, settingsReads,
                                               settingsReadStatus, trace, -1, waitable, false);
        if (IsFuseRun(arguments))
            return std::make_unique<FakeChild>(static_cast<int>(fuseReads.size()) + 1, fuseReads, fuseStatus, trace, -1,
                                               waitable, false);
        return std::make_unique<FakeChild>(waitsUntilEnd, reads, status, trace, throwOnRead, waitable, ignoresAskedEnd);
    }
    // The flash runs' starts alone, without the settings' reads and the fuse runs before them.
    std::vector<std::vector<Text>> FlashRuns() const {
        std::vector<std::vector<Text>> runs;
        for (const auto& arguments : started)
            if (!ReadsSettings(arguments) && !IsFuseRun(arguments)) runs.push_back(arguments);
        return runs;
    }
    static bool ReadsSettings(const std::vector<Text>& arguments) {
        return std::any_of(arguments.begin(), arguments.end(),
                           [](const Text& argument) { return argument.starts_with("eeprom:r:"); });
    }
    static bool IsFuseRun(const std::vector<Text>& arguments) {
        const auto holds = [&](const char* operation) {
            return std::any_of(arguments.begin(), arguments.end(),
                               [&](const Text& argument) { return argument.starts_with(operation); });
        };
        return holds("hfuse:w:") && !holds("flash:w:");
    }
    std::optional<Text> FolderItCannotRunFrom(const Text&) override { return unreachableFolder; }
    std::vector<std::vector<Text>> started;
    std::vector<Text> startedIn;            // each start's working folder
    std::optional<Text> unreachableFolder;  // a folder avrdude cannot run from: every start fails
    Text startFailure;
    int waitsUntilEnd = 1;
    std::deque<std::string> reads{"avrdude: 20480 bytes of flash verified\r\n"};  // a good update by default
    // The read of the device's settings before each update, apart from the
    // script above: a device that answers, by default.
    std::deque<std::string> settingsReads{
        "avrdude: reading eeprom memory:\n\nReading | ################################################## | 100% "
        "0.00s\n\navrdude done.  Thank you.\n"};
    ExitStatus settingsReadStatus{ExitStatus::Kind::Exited, 0};
    // The fuse run that sets EESAVE before a flash that keeps settings: the
    // fuse checked as read, then written and verified, by default.
    std::deque<std::string> fuseReads{
        "avrdude: 1 byte of hfuse verified\navrdude: 1 byte of hfuse written\n"
        "avrdude: 1 byte of hfuse verified\n"};
    ExitStatus fuseStatus{ExitStatus::Kind::Exited, 0};
    ExitStatus status{ExitStatus::Kind::Exited, 0};
    Trace* trace = nullptr;
    int throwOnRead = -1;          // the read that raises an error, counted from 0
    WaitPoints waitable;           // what a window's wait may sleep on; none by default
    bool ignoresAskedEnd = false;  // a child that only a forced end ends
};

}  // namespace zemt::testing
