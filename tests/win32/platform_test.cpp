#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "test_support.h"
#include "catalogue/firmware_catalogue.h"
#include "catalogue/name_order.h"
#include "platform/win32/code_page_text.h"
#include "platform/win32/win32_child_process.h"
#include "platform/win32/win32_directory_search.h"
#include "platform/win32/win32_handover_folder.h"
#include "platform/win32/win32_keep_awake.h"
#include "win32ui/win32_window_wait.h"
#include "run_window.h"
#include "win32_test_support.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

// The names FindFirstFileA itself yields for the pattern, in its order.
std::vector<Text> SearchOrder(const Text& pattern) {
    std::vector<Text> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

TEST(Win32DirectorySearch, ListsFilesWhateverTheirAttributesAndNoFolder) {
    testing::CurrentFolder folder;
    for (const char* name : {"abc.zemt", "abcdefgh.zemt", "ABC2.ZEMT", "h.zemt", "s.zemt", "a b.zemt", "notes.txt"})
        folder.File(name);
    SetFileAttributesA("h.zemt", FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA("s.zemt", FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryA("d.zemt", nullptr);
    CreateDirectoryA("archived.zemt", nullptr);
    SetFileAttributesA("archived.zemt", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);

    Win32DirectorySearch search;
    testing::FakeFirmwareList list;
    FillFirmwareList("", list, search);

    std::vector<Text> names;
    for (const auto& name : SearchOrder("*.zemt"))
        if (name != "d.zemt" && name != "archived.zemt") names.push_back(name);
    std::sort(names.begin(), names.end(), NameOrderLess);  // listed in name order
    std::vector<std::pair<Text, Text>> expected;
    for (const auto& name : names) expected.push_back({"Firmware v. " + name.substr(0, name.size() - 5), name});
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_EQ(list.Entries().size(), 6u);
}

TEST(Win32FileProbe, AcceptsFilesOnly) {
    testing::CurrentFolder folder;
    folder.File("a.zemt");
    CreateDirectoryA("d.zemt", nullptr);
    Win32FileProbe probe;
    EXPECT_TRUE(probe.IsRegularFile("a.zemt"));
    EXPECT_FALSE(probe.IsRegularFile("d.zemt"));
    EXPECT_FALSE(probe.IsRegularFile("none.zemt"));
}

TEST(Win32FileProbe, ReadsAFileUpToTheLimit) {
    testing::CurrentFolder folder;
    std::ofstream("a.zemt", std::ios::binary) << testing::kGoodImage;
    Win32FileProbe probe;
    Text bytes;
    EXPECT_TRUE(probe.ReadAtMost("a.zemt", 1000, bytes));
    EXPECT_EQ(bytes, testing::kGoodImage);
    EXPECT_TRUE(probe.ReadAtMost("a.zemt", 5, bytes));
    EXPECT_EQ(bytes, testing::kGoodImage.substr(0, 5));
    EXPECT_FALSE(probe.ReadAtMost("none.zemt", 1000, bytes));
}

struct ChildRun : testing::RunWindow {
    void Start(const std::vector<Text>& command) {
        testing::PutStandInFirstOnPath();
        Run(command);
    }
    void Run(const std::vector<Text>& command) { Capture(launcher, command); }
    // Runs the stand-in avrdude on a script of its own (in the current folder).
    void Script(const std::string& script) {
        std::ofstream("script") << script;
        SetEnvironmentVariableA("STAND_IN_SCRIPT", "script");
        Start({"avrdude"});
        SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
    }
    Win32ChildLauncher launcher;
};

// avrdude.exe planted in the firmware folder, and nowhere else: never run.
TEST(Win32Child, NeverRunsAProgramFromTheCurrentFolder) {
    testing::CurrentFolder folder;
    ASSERT_TRUE(CopyFileA(testing::WindowsPath(ZEMT_STAND_IN_DIR "/avrdude.exe").c_str(), "avrdude.exe", FALSE));
    char path[32767];
    GetEnvironmentVariableA("PATH", path, sizeof path);
    SetEnvironmentVariableA("PATH", "C:\\windows\\system32;.;");
    SetEnvironmentVariableA("STAND_IN_ARGS", "ran");
    ChildRun run;
    run.Run({"avrdude"});
    const auto& status = run.status;
    SetEnvironmentVariableA("STAND_IN_ARGS", nullptr);
    SetEnvironmentVariableA("PATH", path);
    EXPECT_EQ(GetFileAttributesA("ran"), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(status.lines.size(), 3u);
    EXPECT_EQ(status.lines[1].rfind(
                  "avrdude could not be started: avrdude.exe is neither in the updater's avrdude folder nor in "
                  "a folder of PATH (looked in ",
                  0),
              0u)
        << status.lines[1];
    EXPECT_NE(status.lines[1].find("C:\\windows\\system32)"), Text::npos) << status.lines[1];
}

// A stand-in child on its script, for the window's wait.
std::unique_ptr<ChildProcess> StartScript(const std::string& script) {
    std::ofstream("script") << script;
    testing::PutStandInFirstOnPath();
    SetEnvironmentVariableA("STAND_IN_SCRIPT", "script");
    Win32ChildLauncher launcher;
    Text reason;
    auto child = launcher.StartIn({"avrdude"}, {}, reason);
    SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
    EXPECT_NE(child, nullptr) << reason;
    return child;
}

// Milliseconds the window's wait slept, told to sleep at most that long;
// whether it said the child may have ended.
ULONGLONG SleptFor(ChildProcess& child, int milliseconds, bool* mayHaveEnded = nullptr) {
    MSG waiting;  // what waited before the wait would end it at once, as the run's pass handles it
    while (PeekMessageA(&waiting, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&waiting);
    Win32WindowWait wait;
    const ULONGLONG start = GetTickCount64();
    const bool ended = wait.SleepUntilAnything(child.Waitable(), milliseconds);
    if (mayHaveEnded) *mayHaveEnded = ended;
    return GetTickCount64() - start;
}

void Finish(ChildProcess& child) {
    char discard[256];
    while (child.Wait(1000) != ChildProcess::WaitResult::Ended) child.Read(discard, sizeof discard);
}

// The window's wait sleeps until the first of: the child's output (read at
// once), its end, a message for the window, or its time.
TEST(Win32WindowWait, WakesForOutputTheEndOrAMessageAndOtherwiseSleepsItsTime) {
    testing::CurrentFolder folder;
    {
        auto child = StartScript("sleep 300\nout hello\nsleep 3000\n");
        ASSERT_NE(child, nullptr);
        EXPECT_LT(SleptFor(*child, 20000), 3000u);
        char buffer[16] = {};
        EXPECT_EQ(child->Read(buffer, sizeof buffer), 5u);
        EXPECT_EQ(std::string(buffer), "hello");
        Finish(*child);
    }
    {
        auto child = StartScript("sleep 300\nexit 3\n");
        ASSERT_NE(child, nullptr);
        bool mayHaveEnded = false;
        EXPECT_LT(SleptFor(*child, 20000, &mayHaveEnded), 20000u);
        EXPECT_TRUE(mayHaveEnded);
        EXPECT_EQ(child->Wait(0), ChildProcess::WaitResult::Ended);
        EXPECT_EQ(child->Status().code, 3);
    }
    {
        // Posted from another thread mid-wait, as a screen reader's request comes.
        auto child = StartScript("sleep 3000\n");
        ASSERT_NE(child, nullptr);
        MSG message;
        const DWORD self = GetCurrentThreadId();
        std::thread reader([self] {
            Sleep(200);
            PostThreadMessageA(self, WM_APP, 7, 0);
        });
        const ULONGLONG slept = SleptFor(*child, 20000);
        reader.join();
        EXPECT_LT(slept, 3000u);
        ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_APP, WM_APP, PM_REMOVE));  // the pass gets it
        EXPECT_EQ(message.wParam, 7u);
        EXPECT_EQ(child->Wait(0), ChildProcess::WaitResult::TimedOut);  // the child goes on
        Finish(*child);
    }
    {
        auto child = StartScript("sleep 1500\n");
        ASSERT_NE(child, nullptr);
        bool mayHaveEnded = true;
        EXPECT_GE(SleptFor(*child, 100, &mayHaveEnded), 90u);  // the tick count moves in steps of about 16 ms
        EXPECT_FALSE(mayHaveEnded);                            // the end was waited on and did not come
        EXPECT_EQ(child->Wait(0), ChildProcess::WaitResult::TimedOut);
        Finish(*child);
    }
}

using testing::ReadAll;

TEST(Win32Child, ReplaysRecordedOutputIntoTheRawLogWithItsVerdict) {
    const Text fixture = ReadAll(ZEMT_FIXTURE_DIR "/6.3-windows-nodevice.txt");
    SetEnvironmentVariableA("STAND_IN_FIXTURE",
                            testing::WindowsPath(ZEMT_FIXTURE_DIR "/6.3-windows-nodevice.txt").c_str());
    ChildRun run;
    run.Start({"avrdude"});
    SetEnvironmentVariableA("STAND_IN_FIXTURE", nullptr);
    EXPECT_EQ(testing::AllBytes(run.log), fixture);
    EXPECT_EQ(run.status.lines.front(), "Firmware update: Faild!");
    ASSERT_EQ(run.status.lines.size(), 3u);
    EXPECT_EQ(run.status.lines[2], NextStep(FailureCause::ProgrammerNotFound, HostSystem::Posix));
    EXPECT_EQ(run.lineIndex.text, "12");
}

// A program without a UTF-8 manifest writes its text, and the paths it
// was given, in the ANSI code page.
TEST(Win32Child, ConvertsFromTheAnsiCodePageAndLosesNoByteToANul) {
    testing::CurrentFolder folder;
    ChildRun run;
    ASSERT_EQ(SystemAnsiCodePage(), 1252u);  // the test prefix's, as on a Western Windows
    run.Script("out \\xFC\\xE9\\0x\\r\\n\nout 5 bytes of flash verified\\r\\n\nexit 0\n");
    // "üé" in UTF-8 for the core; the raw log leaves the NUL out and keeps what follows it.
    EXPECT_EQ(testing::AllBytes(run.log), "\xC3\xBC\xC3\xA9x\r\n5 bytes of flash verified\r\n");
    EXPECT_EQ(run.status.lines, std::vector<Text>{"Done!"});
}

// A two-byte character of an Asian OEM code page reads the same wherever a
// read cuts it.
TEST(Win32Child, ATwoByteCharacterCutByAReadIsTurnedWhole) {
    const std::string cp932 = "\x93\xfa\x96\x7b avrdude\n";  // "日本 avrdude"
    const std::string expected = "\xE6\x97\xA5\xE6\x9C\xAC avrdude\n";
    for (size_t cut = 0; cut <= cp932.size(); ++cut) {
        CodePageToUtf8 turn(932);
        std::string out;
        turn.Convert(cp932.data(), cut, out);
        turn.Convert(cp932.data() + cut, cp932.size() - cut, out);
        turn.Finish(out);
        EXPECT_EQ(out, expected) << cut;
    }
    CodePageToUtf8 turn(932);
    std::string out;
    turn.Convert("a\x93", 2, out);  // the output ends after a lead byte: it is turned alone
    turn.Finish(out);
    EXPECT_EQ(out.substr(0, 1), "a");
    EXPECT_GT(out.size(), 1u);
}

TEST(Win32Child, ANameWithABlankArrivesAsOneArgument) {
    testing::CurrentFolder folder;
    SetEnvironmentVariableA("STAND_IN_ARGS", "args");
    ChildRun run;
    const std::vector<Text> command = {"avrdude", "-U", "flash:w:a b.zemt", "say \"hi\""};
    run.Start(command);
    SetEnvironmentVariableA("STAND_IN_ARGS", nullptr);
    std::istringstream in(ReadAll("args"));
    std::vector<Text> received;
    for (Text argument; std::getline(in, argument, '\0');) received.push_back(argument);
    ASSERT_EQ(received.size(), command.size());
    EXPECT_EQ(std::vector<Text>(received.begin() + 1, received.end()),
              std::vector<Text>(command.begin() + 1, command.end()));
}

// The child's input is the null device: a child that reads it gets its end
// at once, and its output arrives whole.
TEST(Win32Child, AChildThatReadsItsInputGetsItsEndAtOnce) {
    testing::CurrentFolder folder;
    ChildRun run;
    run.Script("out before\\n\nstdin\nout after\\n\nexit 0\n");
    EXPECT_EQ(testing::AllBytes(run.log), "before\nstdin: 0 bytes\nafter\n");
}

// The folder avrdude.exe is handed its image in: new for each run, in the
// user's temporary folder, holding exactly the bytes, gone after.
// Made by a normal user too: its access list names that user, whom Wine
// then lets open it.
TEST(Win32HandoverFolders, MakesAFolderWithTheFileAndRemovesBoth) {
    Win32HandoverFolders folders;
    HandoverFailure failure;
    Text made;
    {
        const auto first = folders.Make("fw 1.zemt", ":00000001FF\n", failure);
        const auto second = folders.Make("fw 1.zemt", "other", failure);
        ASSERT_TRUE(first && second) << failure.reason;
        made = first->Path();
        EXPECT_NE(first->Path(), second->Path());
        char temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathA(sizeof temporary, temporary);
        EXPECT_EQ(made.rfind(Text(temporary, length), 0), 0u) << made;
        std::ifstream in(made + "\\fw 1.zemt", std::ios::binary);
        EXPECT_EQ(Text(std::istreambuf_iterator<char>(in), {}), ":00000001FF\n");
    }
    EXPECT_EQ(GetFileAttributesA(made.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A killed updater's folder (its lock file no longer held open) is removed
// at the next start; the folder of a live updater, and other folders, stay.
TEST(Win32HandoverFolders, RemovesWhatAKilledUpdaterLeftAndNothingElse) {
    char temporary[MAX_PATH + 1];
    const Text base(temporary, GetTempPathA(sizeof temporary, temporary));
    const Text killed = base + "zemt-riro-updater-killed", other = base + "zemt-riro-test-other";
    ASSERT_TRUE(CreateDirectoryA(killed.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    for (const Text& file : {killed + "\\in-use", killed + "\\fw.zemt", other + "\\in-use"})
        std::ofstream(file, std::ios::binary) << "x";
    Win32HandoverFolders folders;
    HandoverFailure failure;
    const auto live = folders.Make("fw.zemt", "in use", failure);
    ASSERT_TRUE(live) << failure.reason;

    folders.RemoveLeftBehind();
    EXPECT_EQ(GetFileAttributesA(killed.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
    std::ifstream in(live->Path() + "\\fw.zemt", std::ios::binary);
    EXPECT_EQ(Text(std::istreambuf_iterator<char>(in), {}), "in use");
    DeleteFileA((other + "\\in-use").c_str());
    RemoveDirectoryA(other.c_str());
}

// avrdude inherits the folder's lock file: once its updater let go of the
// folder, the lock stays while the run in it goes on, so no updater takes
// the folder for left behind; it goes once the run has ended.
TEST(Win32HandoverFolders, AFolderStaysWhileItsRunGoesOn) {
    Win32HandoverFolders folders;
    HandoverFailure failure;
    auto folder = folders.Make("fw.zemt", "in use", failure);
    ASSERT_TRUE(folder) << failure.reason;
    const Text path = folder->Path();
    std::ofstream(path + "\\script") << "sleep 3000\nexit 0\n";
    testing::PutStandInFirstOnPath();
    SetEnvironmentVariableA("STAND_IN_SCRIPT", "script");
    Win32ChildLauncher launcher;
    Text reason;
    auto child = launcher.StartIn({"avrdude"}, path, reason);
    SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
    ASSERT_NE(child, nullptr) << reason;
    folder.reset();
    folders.RemoveLeftBehind();
    EXPECT_NE(GetFileAttributesA((path + "\\in-use").c_str()), INVALID_FILE_ATTRIBUTES);
    while (child->Wait(100) != ChildProcess::WaitResult::Ended) {
        char buffer[256];
        child->Read(buffer, sizeof buffer);
    }
    child.reset();
    folders.RemoveLeftBehind();
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// While held, the thread's execution state requires the system, and the
// hold's hidden window hears a suspend (and nothing else); once let go, the
// plain state again, and no window.
// The hold's hidden power window of this process: other tests' updaters
// beside it have their own.
HWND OwnPowerWindow() {
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, kPowerWindowClass, nullptr));) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) return window;
    }
    return nullptr;
}

TEST(Win32KeepAwake, HoldsTheSystemAndHearsASuspend) {
    Win32KeepAwake keep;
    int slept = 0;
    {
        const auto hold = keep.Hold("why", [&] { ++slept; });
        // Each call gives the state before it: set it back as it was.
        const EXECUTION_STATE held = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
        EXPECT_EQ(held, static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
        const HWND window = OwnPowerWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(IsWindowVisible(window));
        SendMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        EXPECT_EQ(slept, 0);
        SendMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        EXPECT_EQ(slept, 1);
    }
    EXPECT_EQ(OwnPowerWindow(), nullptr);
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

TEST(Win32Child, ExitStatusAndAMissingProgramDecideTheVerdict) {
    testing::CurrentFolder folder;
    ChildRun exited;
    exited.Script("out working\\n\nexit 3\n");
    EXPECT_EQ(exited.status.lines, (std::vector<Text>{"Firmware update: Faild!", "working",  // its last words
                                                      NextStep(FailureCause::Unknown, HostSystem::Posix)}));
    ChildRun missing;
    missing.Start({"zemt-no-such-program"});
    ASSERT_EQ(missing.status.lines.size(), 3u);
    EXPECT_EQ(missing.status.lines[1].rfind("zemt-no-such-program could not be started: ", 0), 0u)
        << missing.status.lines[1];
}

}  // namespace
}  // namespace zemt
