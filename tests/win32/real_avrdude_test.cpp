// The Windows updater as its users get it: zemt3Project1.exe started in a
// firmware folder, with the zip's own avrdude.exe and avrdude.conf beside it
// and only libusb-1.0.dll swapped for the emulated USBasp. The test clicks
// the real window from outside and reads its controls back, as a user sees
// them, then compares the emulated chip's flash with the image.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "intel_hex.h"
#include "platform/win32/win32_system_text.h"
#include "win32ui/win32_controls.h"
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
const Text kReadingSettings = "Reading the device's settings (4096 bytes):";
const Text kNothingWritten = "Nothing was written: the device still holds its old firmware.";

// Names reach the system here in UTF-16, made from UTF-8 as such, so that a
// name outside every 8-bit code page stays that name whatever the test's own
// code page is.
std::filesystem::path WidePath(const Text& path) { return WideOf(path); }
// An environment variable for the programs started while it lives; then as it was.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const Text& value) : name_(name) {
        std::wstring kept(32768, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, kept.data(), static_cast<DWORD>(kept.size()));
        if (length > 0 && length < kept.size()) kept_ = kept.substr(0, length);
        SetEnvironmentVariableW(name, WideOf(value).c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, kept_ ? kept_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> kept_;
};

// A firmware folder with two images, the emulated flash and its fault file.
// Given a name, the firmware files (and the support logs) go into a folder
// of that name inside; the emulated programmer's own files stay outside,
// where avrdude.exe can spell their names.
class FirmwareFolder {
public:
    explicit FirmwareFolder(const Text& firmwareFolderName = {})
        : firmware_(firmwareFolderName.empty() ? folder_.Path() : folder_.Path() + "\\" + firmwareFolderName) {
        if (!firmwareFolderName.empty()) std::filesystem::create_directory(WidePath(firmware_));
        WriteFirmware("abcde.zemt", testing::IntelHex(testing::FirmwareImage(kImageBytes, 1)));
        WriteFirmware("zz top.zemt", testing::IntelHex(testing::FirmwareImage(kImageBytes, 2)));
        SetFault("");
    }
    Text Path(const Text& name) const { return folder_.Path() + "\\" + name; }
    const Text& Path() const { return folder_.Path(); }
    // The folder of the firmware files, and a file in it.
    const Text& Firmware() const { return firmware_; }
    Text Firmware(const Text& name) const { return firmware_ + "\\" + name; }
    void WriteFirmware(const Text& name, const Text& bytes) const {
        std::ofstream(WidePath(Firmware(name)), std::ios::binary) << bytes;
    }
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
    Text firmware_;
};

// zemt3Project1.exe from the test kit, running in the firmware folder, or
// started elsewhere with one argument, as Explorer starts it on a dropped file.
class Updater {
public:
    // program: zemt3Project1.exe of another folder than the kit's.
    explicit Updater(const FirmwareFolder& folder, const Text& argument = {}, const Text& startFolder = {},
                     const Text& program = testing::WindowsPath(ZEMT_E2E_KIT_DIR "/zemt3Project1.exe")) {
        std::filesystem::create_directory(WidePath(folder.Firmware("temp")));
        {
            const ScopedVariable flash(L"ZEMT_USBASP_FLASH", folder.Path("flash.bin"));
            const ScopedVariable eeprom(L"ZEMT_USBASP_EEPROM", folder.Path("eeprom.bin"));
            const ScopedVariable fuses(L"ZEMT_USBASP_FUSES", folder.Path("fuses.bin"));
            const ScopedVariable fault(L"ZEMT_USBASP_FAULT_FILE", folder.Path("fault.txt"));
            const ScopedVariable pace(L"ZEMT_USBASP_PAGE_DELAY_MS", "2");  // progress arrives in many chunks
            // The support logs and the handover folders in the firmware's
            // folder, as under a user profile of its name.
            const ScopedVariable localAppData(L"LOCALAPPDATA", folder.Firmware("state"));
            const ScopedVariable temp(L"TEMP", folder.Firmware("temp")), tmp(L"TMP", folder.Firmware("temp"));
            Text commandLine = program;
            commandLine.insert(commandLine.begin(), '"');
            commandLine.push_back('"');
            if (!argument.empty()) commandLine += " \"" + argument + "\"";
            std::wstring wideCommandLine = WideOf(commandLine);
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            started_ = CreateProcessW(nullptr, wideCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      WideOf(startFolder.empty() ? folder.Firmware() : startFolder).c_str(), &startup,
                                      &process_);
        }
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
    // A click that waits for nothing, and the status log as it stands.
    void Click() const { PostMessageA(Control(kButton1), BM_CLICK, 0, 0); }
    Lines Log() const { return testing::Lines(WindowText(Control(kMemo1))); }
    // Waits up to a minute for the status log's last line to be `line`.
    bool LastLineBecomes(const Text& line) const {
        for (int tries = 0; tries < 1200; ++tries, Sleep(50))
            if (const Lines lines = Log(); !lines.empty() && lines.back() == line) return true;
        return false;
    }
    int BarPosition() const { return static_cast<int>(SendMessageA(Control(kProgressBar1), PBM_GETPOS, 0, 0)); }
    // Its hold's hidden power window while it holds the computer awake: the
    // updater's own, whatever other programs run beside it.
    HWND PowerWindow() const {
        for (HWND window = nullptr;
             (window = FindWindowExW(nullptr, window, L"ZEMT Riro Firmware Updater power", nullptr));) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == process_.dwProcessId) return window;
        }
        return nullptr;
    }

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
        EXPECT_EQ(updater.Update(0), (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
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
        Lines lines = updater.Update(0);
        ASSERT_GE(lines.size(), 5u) << fault;
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), (Lines{kDoNotDisconnect, kStartUpdating})) << fault;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kFailed), 1) << fault;
        // Where the settings' read failed, nothing was written, and the verdict says so last.
        const bool beforeAnyWrite = Text(fault) == "none" || Text(fault) == "nodriver" || Text(fault) == "notarget";
        EXPECT_EQ(lines.back() == kNothingWritten, beforeAnyWrite) << fault;
        if (beforeAnyWrite) lines.pop_back();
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
    Updater updater(folder, folder.Firmware("zz top.zemt"), testing::WindowsPath(ZEMT_E2E_KIT_DIR));
    ASSERT_TRUE(updater.Shown());
    HWND list = updater.Control(kComboBox1);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(updater.Control(kEdit5)), "zz top");
    EXPECT_EQ(updater.Update(-1).back(), "Done!");
    EXPECT_TRUE(folder.FlashHolds(2));
}

// The number of support logs kept under a firmware folder's profile.
int KeptLogs(const FirmwareFolder& folder) {
    int logs = 0;
    WIN32_FIND_DATAW found;
    HANDLE search =
        FindFirstFileW(WideOf(folder.Firmware("state\\ZEMT Riro Firmware Updater\\run-*.log")).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do ++logs;
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return logs;
}

// A folder whose name no 8-bit code page but UTF-8 spells, under a profile
// of that name: opened by a file's path as Explorer opens it, or started in
// it, the updater lists it, chooses the file opened, flashes it through
// avrdude.exe and keeps its log there. A file's own such name is handed to
// avrdude under a plain one.
TEST(Win32RealAvrdude, AnyFolderNameWorks) {
    const Text name =
        "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0 "  // Прошивка
        "\xE5\x9B\xBA\xE4\xBB\xB6 \xF0\x9F\x94\xA7";                         // 固件 🔧
    const Text ownName = "\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0";         // проба
    const struct {
        const char* how;
        bool byArgument;
    } cases[] = {{"opened by its path", true}, {"started in the folder", false}};
    for (const auto& c : cases) {
        FirmwareFolder folder(name);
        folder.WriteFirmware(ownName + ".zemt", testing::IntelHex(testing::FirmwareImage(kImageBytes, 4)));
        Updater updater =
            c.byArgument ? Updater(folder, folder.Firmware(ownName + ".zemt"), testing::WindowsPath(ZEMT_E2E_KIT_DIR))
                         : Updater(folder);
        ASSERT_TRUE(updater.Shown()) << c.how;
        HWND list = updater.Control(kComboBox1);
        EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3) << c.how;
        // In name order the file of its own name comes last.
        if (!c.byArgument) SendMessageA(list, CB_SETCURSEL, 2, 0);
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 2) << c.how;
        EXPECT_EQ(updater.Update(c.byArgument ? -1 : 2),
                  (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
                         "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}))
            << c.how;
        EXPECT_EQ(WindowText(updater.Control(kEdit5)), ownName) << c.how;
        EXPECT_TRUE(folder.FlashHolds(4)) << c.how;
        EXPECT_EQ(KeptLogs(folder), 2) << c.how;  // the settings' read and the flash
    }
}

// The support logs kept under a firmware folder's profile, one after the other.
Text SupportLogs(const FirmwareFolder& folder) {
    Text logs;
    const std::filesystem::path kept = WidePath(folder.Firmware("state\\ZEMT Riro Firmware Updater"));
    for (const auto& entry : std::filesystem::directory_iterator(kept)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        logs.append(std::istreambuf_iterator<char>(in), {});
    }
    return logs;
}

// avrdude.exe as an avrdude of a user's own is, without the UTF-8 code
// page: a copy whose manifest is replaced by a bare one (Wine's
// UpdateResource does not delete a resource).
bool TakeOutTheUtf8CodePage(const Text& program) {
    const std::wstring path = WideOf(program);
    std::vector<WORD> languages;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return false;
    EnumResourceLanguagesW(
        module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
            reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update || languages.empty()) return false;
    static const char kBare[] = "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>";
    for (WORD language : languages)
        UpdateResourceW(update, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), language, const_cast<char*>(kBare),
                        sizeof kBare - 1);
    return EndUpdateResourceW(update, FALSE);
}

// The updater with its avrdude folder in a folder whose name no 8-bit code
// page but UTF-8 spells, as under a user profile of such a name, or in one
// that the system's code page spells. The zip's avrdude.exe speaks UTF-8
// by its manifest; the same avrdude.exe without it is started by its short
// names where its long ones cannot be spelt. Each finds its configuration,
// whose path reaches the raw log whole, and ends "Done!" with the flash right.
TEST(Win32RealAvrdude, TheProgramRunsFromAnyFolderName) {
    const Text unicodeName =
        "ZEMT \xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0 "  // Прошивка
        "\xE5\x9B\xBA\xE4\xBB\xB6 v2";                                            // 固件
    const Text westernName = "Caf\xC3\xA9 ZEMT";                                  // Café: in the system's code page
    const struct {
        Text name;
        bool manifest;
        Text configurationIn;  // where the raw log says avrdude found its configuration
    } cases[] = {
        {unicodeName, true, unicodeName + "\\avrdude\\avrdude.conf"},
        {unicodeName, false, "~"},
        {westernName, false, westernName + "\\avrdude\\avrdude.conf"},
    };
    for (const auto& c : cases) {
        const Text how = c.name + (c.manifest ? " (the zip's avrdude.exe)" : " (no manifest)");
        FirmwareFolder folder;
        const Text program = folder.Path(c.name);
        std::filesystem::copy(WidePath(testing::WindowsPath(ZEMT_E2E_KIT_DIR)), WidePath(program),
                              std::filesystem::copy_options::recursive);
        if (!c.manifest) {
            ASSERT_TRUE(TakeOutTheUtf8CodePage(program + "\\avrdude\\avrdude.exe")) << how;
        }
        Updater updater(folder, {}, {}, program + "\\zemt3Project1.exe");
        ASSERT_TRUE(updater.Shown()) << how;
        EXPECT_EQ(updater.Log(), Lines{kConnected}) << how;  // nothing said of the folder
        EXPECT_EQ(updater.Update(0), (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
                                            "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}))
            << how;
        EXPECT_TRUE(folder.FlashHolds(1)) << how;
        // The support logs keep avrdude's output byte for byte.
        const Text logs = SupportLogs(folder);
        const size_t configuration = logs.find("System wide configuration file is ");
        ASSERT_NE(configuration, Text::npos) << how;
        const Text line = logs.substr(configuration, logs.find('\n', configuration) - configuration);
        EXPECT_NE(line.find(c.configurationIn), Text::npos) << how << ": " << line;
    }
}

// Wine's own DLLs come before one found beside a program; Windows looks
// beside the program first. While this lives, Wine does as Windows does for
// the named DLLs in the named programs (Wine reads its overrides from the
// registry, not from a Windows program's environment).
class NativeDllsFirst {
public:
    NativeDllsFirst(std::vector<std::wstring> programs, const std::vector<std::wstring>& dlls)
        : programs_(std::move(programs)) {
        for (const auto& program : programs_) {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, (kAppDefaults + program + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            const std::wstring order = L"native,builtin";
            for (const auto& dll : dlls)
                RegSetValueExW(key, dll.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()),
                               static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    ~NativeDllsFirst() {
        for (const auto& program : programs_) RegDeleteTreeW(HKEY_CURRENT_USER, (kAppDefaults + program).c_str());
    }
    NativeDllsFirst(const NativeDllsFirst&) = delete;
    NativeDllsFirst& operator=(const NativeDllsFirst&) = delete;

private:
    static inline const std::wstring kAppDefaults = L"Software\\Wine\\AppDefaults\\";
    std::vector<std::wstring> programs_;
};

// DLLs of the names Windows looks for beside a program, planted beside the
// firmware and into the program's folder, as files that came by mail would
// be. Wine is told to take a DLL it finds there before its own, as Windows
// does. None is loaded, and the window and the flash work.
TEST(Win32RealAvrdude, APlantedDllIsNeverLoaded) {
    FirmwareFolder folder;
    const Text program = folder.Path("program");
    const std::filesystem::path kit = WidePath(testing::WindowsPath(ZEMT_E2E_KIT_DIR));
    std::filesystem::copy(kit, WidePath(program), std::filesystem::copy_options::recursive);
    const char* planted[] = {"uxtheme.dll", "HID.DLL", "comctl32.dll", "riched32.dll", "libusb-1.0.dll"};
    for (const Text& where : {program, folder.Firmware()})
        for (const char* name : planted)
            std::filesystem::copy_file(WidePath(testing::WindowsPath(ZEMT_PLANTED_DLL)), WidePath(where + "\\" + name),
                                       std::filesystem::copy_options::overwrite_existing);
    const Text marker = folder.Path("loaded.txt");
    const ScopedVariable markerFile(L"ZEMT_PLANTED_MARKER", marker);
    const NativeDllsFirst nativeFirst({L"zemt3Project1.exe", L"avrdude.exe"},
                                      {L"uxtheme", L"hid", L"comctl32", L"riched32", L"libusb-1.0"});
    Updater updater(folder, {}, {}, program + "\\zemt3Project1.exe");
    ASSERT_TRUE(updater.Shown());
    EXPECT_EQ(testing::Lines(WindowText(updater.Control(kMemo1))), Lines{kConnected});
    EXPECT_EQ(updater.Update(0), (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
                                        "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
    EXPECT_TRUE(folder.FlashHolds(1));
    std::ifstream loaded(WidePath(marker));
    const std::string names{std::istreambuf_iterator<char>(loaded), {}};
    EXPECT_EQ(names, "") << "loaded: " << names;
}

// avrdude.exe echoes the file's name: a count in it is no report, and a
// number beyond a 32-bit long is no error.
TEST(Win32RealAvrdude, ANumberInTheFilesNameIsNoReport) {
    FirmwareFolder folder;
    folder.WriteFirmware("fw 2147483648 bytes of flash verified.zemt",
                         testing::IntelHex(testing::FirmwareImage(kImageBytes, 3)));
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    EXPECT_EQ(updater.Update(1), (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
                                        "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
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
    ASSERT_GE(first.size(), 3u);
    EXPECT_PRED2(StartsWith, first[first.size() - 3], "avrdude usbasp_open() error: cannot find USB device");
    EXPECT_EQ(first.back(), kNothingWritten);

    folder.SetFault("");
    // Plugged in again: the watch says so before the click's own lines.
    EXPECT_EQ(updater.Update(1), (Lines{kConnected, kDoNotDisconnect, kStartUpdating, kReadingSettings,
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

    // One log for support per run of avrdude, under the user's local
    // application data: the first update ended with its settings' read.
    EXPECT_EQ(KeptLogs(folder), 5);
}

}  // namespace
}  // namespace zemt

namespace zemt {
namespace {

// The device's settings through the zip's avrdude.exe: read before the
// erase, kept by EESAVE set in a run of its own, checked after the flash,
// byte for byte, the fuse put back as it was; with a copy for support under
// the user's local application data.
TEST(Win32RealAvrdude, TheDevicesSettingsSurviveTheUpdate) {
    FirmwareFolder folder;
    std::string settings(4096, '\xFF');
    for (size_t k = 0; k < 256; ++k) settings[k] = static_cast<char>((k * 37 + 11) & 0x7F);
    settings.replace(0xFF0, 8, "ZR-00042");
    std::ofstream(folder.Path("eeprom.bin"), std::ios::binary) << settings;
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    const Lines lines = updater.Update(0);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{kDoNotDisconnect, kStartUpdating, kReadingSettings,
                     "The device's settings (264 bytes) stay in it: its EESAVE fuse is set before the erase, and put "
                     "back as it was after the firmware."}));
    EXPECT_PRED2(StartsWith, lines[4], "A copy of them is kept in ");
    EXPECT_NE(lines[4].find("\\ZEMT Riro Firmware Updater\\settings-"), Text::npos) << lines[4];
    EXPECT_EQ(Lines(lines.begin() + 5, lines.end()),
              (Lines{"Setting the device's EESAVE fuse, so that the erase keeps its settings ...",
                     "Writing firmware (20480 bytes):", "Verifying ...", "Verifying the device's settings ...",
                     "Putting the device's EESAVE fuse back as it was ...", "Done!"}));
    EXPECT_TRUE(folder.FlashHolds(1));
    std::ifstream in(folder.Path("eeprom.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), settings);
    std::ifstream fuses(folder.Path("fuses.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fuses), {}).substr(1, 1), "\xD8");  // as it was
}

// A pull-out after the erase, EESAVE set: the settings stay in the
// device, and a new updater (the first one closed) keeps them by itself,
// ends "Done!" and leaves the fuse as it found it.
TEST(Win32RealAvrdude, APullOutAfterTheEraseLosesNoSettings) {
    FirmwareFolder folder;
    std::string settings(4096, '\xFF');
    for (size_t k = 0; k < 256; ++k) settings[k] = static_cast<char>((k * 37 + 5) & 0x7F);
    std::ofstream(folder.Path("eeprom.bin"), std::ios::binary) << settings;
    const auto file = [&](const char* name) {
        std::ifstream in(folder.Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        Updater updater(folder);
        ASSERT_TRUE(updater.Shown());
        folder.SetFault("unplug-read:10");  // in the flash's verification, after the erase
        const Lines failed = updater.Update(0);
        EXPECT_EQ(
            failed.back(),
            "The device's settings are safe in it: its EESAVE fuse stays set, so the next update keeps them too.");
        folder.SetFault("");
    }
    EXPECT_EQ(file("eeprom.bin"), settings);
    EXPECT_EQ(file("fuses.bin").substr(1, 1), "\xD0");
    Updater again(folder);
    ASSERT_TRUE(again.Shown());
    const Lines lines = again.Update(0);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "The device keeps its settings itself through the update (its EESAVE fuse is set)."),
              lines.end());
    EXPECT_EQ(lines.back(), "Done!");
    EXPECT_TRUE(folder.FlashHolds(1));
    EXPECT_EQ(file("eeprom.bin"), settings);
    EXPECT_EQ(file("fuses.bin").substr(1, 1), "\xD0");  // as found
}

// Windows says mid-flash that it suspends: the updater, whose hold keeps a
// hidden window for that word, says so at once.
TEST(Win32RealAvrdude, ASuspendMidFlashIsSaid) {
    FirmwareFolder folder;
    Updater updater(folder);
    ASSERT_TRUE(updater.Shown());
    updater.Click();
    ASSERT_TRUE(updater.LastLineBecomes("Writing firmware (20480 bytes):"));
    const HWND power = updater.PowerWindow();
    ASSERT_NE(power, nullptr);
    SendMessageW(power, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ASSERT_TRUE(updater.LastLineBecomes("Done!"));  // the emulated programmer was not cut off
    const Lines lines = updater.Log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "The computer went to sleep during the update: the programmer may have lost its connection."),
              1);
    EXPECT_EQ(updater.PowerWindow(), nullptr);  // let go at the verdict
}

// Two updaters on one computer, each a process of its own: while the first
// updates, the second's click starts nothing and says why; after the first's
// verdict, the second's click updates.
TEST(Win32RealAvrdude, ASecondUpdaterStartsNothingWhileTheFirstUpdates) {
    FirmwareFolder folder;
    Updater first(folder), second(folder);
    ASSERT_TRUE(first.Shown() && second.Shown());
    first.Click();
    ASSERT_TRUE(first.LastLineBecomes(kReadingSettings));
    const size_t before = second.Log().size();
    second.Click();
    ASSERT_TRUE(second.LastLineBecomes(
        "Another update is running on this computer: wait for its verdict, then click Update ZEMT Riro again. "
        "Nothing was started."));
    EXPECT_EQ(second.Log().size(), before + 1);
    ASSERT_TRUE(first.LastLineBecomes("Done!"));
    EXPECT_EQ(second.Update(0).back(), "Done!");
    EXPECT_TRUE(folder.FlashHolds(1));
}

}  // namespace
}  // namespace zemt
