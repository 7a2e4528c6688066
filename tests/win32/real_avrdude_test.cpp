// The Windows updater as its users get it: zemt3Project1.exe started in a
// firmware folder, with the zip's own avrdude.exe and avrdude.conf beside it
// and only libusb-1.0.dll swapped for the emulated USBasp. The test clicks
// the real window from outside and reads its controls back, as a user sees
// them, then compares the emulated chip's flash with the image.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "intel_hex.h"
#include "win32/win32_controls.h"
#include "win32_test_support.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;
using enum FormLayout::Id;

constexpr size_t kImageBytes = 20480;
const Text kDoNotDisconnect = "Plese do NOT disconnect ZEMT Riro!";
const Text kStartUpdating = "Start updating...";
const Text kConnected = "The USBasp programmer is connected.";
const Text kNotConnected =
    "The USBasp programmer is not connected: connect it to this computer, then click Update ZEMT Riro.";
const Text kNoDriver =
    "The USBasp programmer is connected, but it has no driver that avrdude can use: give it the WinUSB driver "
    "(README-windows.txt tells how).";
const Text kFailed = "Firmware update: Faild!";

// A firmware folder with two images, the emulated flash and its fault file.
class FirmwareFolder {
public:
    FirmwareFolder() {
        Write("abcde.zemt", testing::IntelHex(testing::FirmwareImage(kImageBytes, 1)));
        Write("zz top.zemt", testing::IntelHex(testing::FirmwareImage(kImageBytes, 2)));
        SetFault("");
    }
    Text Path(const Text& name) const { return folder_.Path() + "\\" + name; }
    const Text& Path() const { return folder_.Path(); }
    void SetFault(const Text& fault) const { Write("fault.txt", fault); }
    // One hex digit of a checksum changed, as a bad download changes it.
    void DamageLine11(const Text& name) const {
        Text hex = testing::IntelHex(testing::FirmwareImage(kImageBytes, 1));
        hex[10 * 44 + 42] = hex[10 * 44 + 42] == '0' ? '1' : '0';
        Write(name, hex);
    }
    bool FlashTouched() const { return GetFileAttributesA(Path("flash.bin").c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The emulated flash holds the image, and is erased behind it.
    ::testing::AssertionResult FlashHolds(uint32_t seed) const {
        std::ifstream in(Path("flash.bin"), std::ios::binary);
        const std::vector<uint8_t> flash{std::istreambuf_iterator<char>(in), {}};
        if (flash.size() != 256 * 1024) return ::testing::AssertionFailure() << "flash of " << flash.size() << " bytes";
        const std::vector<uint8_t> image = testing::FirmwareImage(kImageBytes, seed);
        if (!std::equal(image.begin(), image.end(), flash.begin()))
            return ::testing::AssertionFailure() << "the flash differs from image " << seed;
        if (std::find_if(flash.begin() + kImageBytes, flash.end(), [](uint8_t b) { return b != 0xFF; }) != flash.end())
            return ::testing::AssertionFailure() << "bytes behind the image are programmed";
        return ::testing::AssertionSuccess();
    }

    void Write(const Text& name, const Text& bytes) const { std::ofstream(Path(name), std::ios::binary) << bytes; }

private:
    testing::CurrentFolder folder_;
};

// zemt3Project1.exe from the test kit, running in the firmware folder, or
// started elsewhere with one argument, as Explorer starts it on a dropped file.
class Updater {
public:
    explicit Updater(const FirmwareFolder& folder, const Text& argument = {}, const Text& startFolder = {}) {
        SetEnvironmentVariableA("ZEMT_USBASP_FLASH", folder.Path("flash.bin").c_str());
        SetEnvironmentVariableA("ZEMT_USBASP_FAULT_FILE", folder.Path("fault.txt").c_str());
        SetEnvironmentVariableA("ZEMT_USBASP_PAGE_DELAY_MS", "2");  // progress arrives in many chunks
        char localAppData[MAX_PATH] = {};
        const DWORD kept = GetEnvironmentVariableA("LOCALAPPDATA", localAppData, MAX_PATH);
        SetEnvironmentVariableA("LOCALAPPDATA", folder.Path("state").c_str());  // the support logs, in the folder
        Text commandLine = testing::WindowsPath(ZEMT_E2E_KIT_DIR "/zemt3Project1.exe");
        commandLine.insert(commandLine.begin(), '"');
        commandLine.push_back('"');
        if (!argument.empty()) commandLine += " \"" + argument + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  (startFolder.empty() ? folder.Path() : startFolder).c_str(), &startup, &process_);
        for (const char* name : {"ZEMT_USBASP_FLASH", "ZEMT_USBASP_FAULT_FILE", "ZEMT_USBASP_PAGE_DELAY_MS"})
            SetEnvironmentVariableA(name, nullptr);
        SetEnvironmentVariableA("LOCALAPPDATA", kept > 0 && kept < MAX_PATH ? localAppData : nullptr);
        for (int tries = 0; started_ && !window_ && tries < 300; ++tries) {
            EnumWindows(&Updater::TakeIfOurs, reinterpret_cast<LPARAM>(this));
            if (!window_) Sleep(50);
        }
    }
    ~Updater() {
        if (!started_) return;
        if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    bool Shown() const { return window_ != nullptr; }
    HWND Control(FormLayout::Id id) const { return GetDlgItem(window_, id); }
    // What Windows broadcasts to every top-level window when a device comes or goes.
    void DeviceChanged() const { SendMessageA(window_, WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0); }

    // Picks the list's entry (-1: leaves the choice as it is), clicks the
    // button as a user does, and waits for the verdict with the button
    // enabled again. The status log after it.
    Lines Update(int entry) {
        // A pick in the list: the selection, and the notice the list sends its window.
        if (entry >= 0) {
            SendMessageA(Control(kComboBox1), CB_SETCURSEL, entry, 0);
            SendMessageA(window_, WM_COMMAND, MAKEWPARAM(kComboBox1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(Control(kComboBox1)));
        }
        const size_t before = testing::Lines(WindowText(Control(kMemo1))).size();
        PostMessageA(Control(kButton1), BM_CLICK, 0, 0);
        for (int tries = 0; tries < 1200; ++tries) {  // a minute
            Sleep(50);
            const Lines lines = testing::Lines(WindowText(Control(kMemo1)));
            // "Faild!" comes with its reason and its next step.
            const auto failed = lines.size() > before
                                    ? std::find(lines.begin() + static_cast<long>(before), lines.end(), kFailed)
                                    : lines.end();
            const bool verdict = failed != lines.end() && lines.end() - failed >= 3;
            const bool done = !lines.empty() && lines.back() == "Done!";
            if ((verdict || done) && IsWindowEnabled(Control(kButton1)))
                return Lines(lines.begin() + static_cast<long>(before), lines.end());
        }
        return {"(no verdict within a minute)"};
    }
    int BarPosition() const { return static_cast<int>(SendMessageA(Control(kProgressBar1), PBM_GETPOS, 0, 0)); }

private:
    static BOOL CALLBACK TakeIfOurs(HWND window, LPARAM self) {
        auto* updater = reinterpret_cast<Updater*>(self);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Shown only once it is built and has listed its folder.
        if (process != updater->process_.dwProcessId || !GetDlgItem(window, kButton1) || !IsWindowVisible(window))
            return TRUE;
        updater->window_ = window;
        return FALSE;
    }

    PROCESS_INFORMATION process_{};
    bool started_ = false;
    HWND window_ = nullptr;
};

bool StartsWith(const Text& line, const Text& head) { return line.compare(0, head.size(), head) == 0; }

TEST(Win32RealAvrdude, EachOutcomeReachesTheWindowAsAvrdudeReportsIt) {
    struct Case {
        const char* fault;
        const char* reason;
        Text nextStep;
    };
    const Case failures[] = {
        // Where avrdude finds no programmer, the programmer watch knows why.
        {"none", "avrdude usbasp_open() error: cannot find USB device", kNotConnected},
        {"nodriver", "avrdude usbasp_open() error: cannot find USB device", kNoDriver},
        {"verify", "avrdude do_op() error: verification mismatch",
         "The firmware did not read back as written: run the update again, and do not use the device until it says "
         "\"Done!\"."},
        {"notarget", "avrdude usbasp_spi_program_enable() error: program enable: target does not answer",
         "The ZEMT Riro does not answer: check its power and the cable to the programmer, then run the update "
         "again."},
        {"unplug-read:10", "avrdude usbasp_transmit() OS error: No such device",
         "The connection to the programmer was lost: plug the programmer in again and run the update again. The "
         "device will not start until an update says \"Done!\"."},
    };
    {
        FirmwareFolder folder;
        Updater updater(folder);
        ASSERT_TRUE(updater.Shown());
        EXPECT_EQ(updater.Update(0), (Lines{kDoNotDisconnect, kStartUpdating,
                                            "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
        EXPECT_EQ(updater.BarPosition(), 100);
        EXPECT_TRUE(folder.FlashHolds(1));
        // The whole output arrived through the pipe: nothing was held back or lost.
        const Lines raw = testing::Lines(WindowText(updater.Control(kRichEdit1)));
        EXPECT_NE(std::find(raw.begin(), raw.end(), "avrdude: 20480 bytes of flash verified"), raw.end());
        EXPECT_NE(std::find(raw.begin(), raw.end(), "avrdude done.  Thank you."), raw.end());
    }
    for (const auto& [fault, reason, nextStep] : failures) {
        FirmwareFolder folder;
        folder.SetFault(fault);
        Updater updater(folder);
        ASSERT_TRUE(updater.Shown()) << fault;
        const Lines lines = updater.Update(0);
        ASSERT_GE(lines.size(), 5u) << fault;
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), (Lines{kDoNotDisconnect, kStartUpdating})) << fault;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kFailed), 1) << fault;
        EXPECT_EQ(lines[lines.size() - 3], kFailed) << fault;
        EXPECT_PRED2(StartsWith, lines[lines.size() - 2], reason) << fault;
        EXPECT_EQ(lines.back(), nextStep) << fault;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Done!"), 0) << fault;
        EXPECT_TRUE(testing::BarShowsFailure(updater.Control(kProgressBar1))) << fault;
    }
}

// avrdude.exe erases the chip before it reads the file: a damaged file is
// refused before it starts, and the programmer is never opened.
TEST(Win32RealAvrdude, ADamagedImageNeverReachesAvrdude) {
    FirmwareFolder folder;
    folder.DamageLine11("abcde.zemt");
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    EXPECT_EQ(updater.Update(0), (Lines{kDoNotDisconnect, kStartUpdating, kFailed,
                                        "The firmware file abcde.zemt is damaged: line 11 has a wrong checksum.",
                                        "Nothing was written: the device still holds its old firmware. Ask for the "
                                        "file again."}));
    EXPECT_FALSE(folder.FlashTouched());
    EXPECT_EQ(WindowText(updater.Control(kRichEdit1)), "");
}

// Fail, then the file whose name holds a blank, then fail: one window, and
// every run its own verdict.
// A firmware file dropped on the program in Explorer: started elsewhere with
// the file's path, the updater lists the file's folder with that file
// chosen, and one click flashes it.
TEST(Win32RealAvrdude, TheFileOpenedIsTheFileFlashed) {
    FirmwareFolder folder;
    Updater updater(folder, folder.Path("zz top.zemt"), testing::WindowsPath(ZEMT_E2E_KIT_DIR));
    ASSERT_TRUE(updater.Shown());
    HWND list = updater.Control(kComboBox1);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(updater.Control(kEdit5)), "zz top");
    EXPECT_EQ(updater.Update(-1).back(), "Done!");
    EXPECT_TRUE(folder.FlashHolds(2));
}

// avrdude.exe echoes the file's name: a count in it is no report, and a
// number beyond a 32-bit long is no error.
TEST(Win32RealAvrdude, ANumberInTheFilesNameIsNoReport) {
    FirmwareFolder folder;
    folder.Write("fw 2147483648 bytes of flash verified.zemt",
                 testing::IntelHex(testing::FirmwareImage(kImageBytes, 3)));
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    EXPECT_EQ(updater.Update(1),
              (Lines{kDoNotDisconnect, kStartUpdating, "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
    EXPECT_TRUE(folder.FlashHolds(3));
}

// The programmer watch through the libusb-1.0.dll beside the updater, the
// emulated USBasp's: each state it is ordered to be in, said at start.
TEST(Win32RealAvrdude, TheProgrammerIsSaidAtStartAsTheDllSeesIt) {
    const struct {
        const char* fault;
        Text line;
    } cases[] = {
        {"", kConnected},
        {"none", kNotConnected},
        {"nodriver", kNoDriver},
        {"noaccess",
         "The USBasp programmer is connected, but it cannot be opened (it is in use by another program): unplug it "
         "and plug it in again."},
        {"two",
         "2 USBasp programmers are connected: avrdude uses the first one it finds. Leave only the one wired to the "
         "ZEMT Riro connected."},
    };
    for (const auto& c : cases) {
        FirmwareFolder folder;
        folder.SetFault(c.fault);
        Updater updater(folder);
        ASSERT_TRUE(updater.Shown()) << c.fault;
        EXPECT_EQ(testing::Lines(WindowText(updater.Control(kMemo1))), Lines{c.line}) << c.fault;
    }
}

// A device that came or went: the bus is read again, and a change is said
// once; a notice that changed nothing says nothing.
TEST(Win32RealAvrdude, ADeviceChangeIsSaidOnce) {
    FirmwareFolder folder;
    folder.SetFault("none");
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    folder.SetFault("");
    updater.DeviceChanged();
    updater.DeviceChanged();
    EXPECT_EQ(testing::Lines(WindowText(updater.Control(kMemo1))), (Lines{kNotConnected, kConnected}));
}

TEST(Win32RealAvrdude, ThreeRunsInOneWindowEachGetTheirOwnVerdict) {
    FirmwareFolder folder;
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());

    folder.SetFault("none");
    const Lines first = updater.Update(0);
    ASSERT_FALSE(first.empty());
    ASSERT_GE(first.size(), 2u);
    EXPECT_PRED2(StartsWith, first[first.size() - 2], "avrdude usbasp_open() error: cannot find USB device");

    folder.SetFault("");
    // Plugged in again: the watch says so before the click's own lines.
    EXPECT_EQ(updater.Update(1), (Lines{kConnected, kDoNotDisconnect, kStartUpdating,
                                        "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
    EXPECT_EQ(WindowText(updater.Control(kEdit5)), "zz top");
    EXPECT_EQ(updater.BarPosition(), 100);
    EXPECT_TRUE(folder.FlashHolds(2));  // "zz top.zemt" reached avrdude.exe as one argument

    folder.SetFault("verify");
    const Lines third = updater.Update(1);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(std::count(third.begin(), third.end(), "Done!"), 0);
    ASSERT_GE(third.size(), 2u);
    EXPECT_PRED2(StartsWith, third[third.size() - 2], "avrdude do_op() error: verification mismatch");

    // One log for support per run, under the user's local application data.
    int logs = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder.Path("state\\ZEMT Riro Firmware Updater\\run-*.log").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do ++logs;
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(logs, 3);
}

}  // namespace
}  // namespace zemt
