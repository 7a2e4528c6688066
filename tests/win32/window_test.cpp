// The Win32 window in-process: its layout through Win32 calls, and a whole
// update driven by messages, read back through the controls' messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "expected_window.h"
#include "process_gone.h"
#include "run/interpret_raw_log.h"
#include "run/run_and_capture.h"
#include "test_support.h"
#include "win32ui/firmware_list_view.h"
#include "win32ui/form1.h"
#include "platform/win32/win32_system_text.h"
#include "platform/win32/win32_user_language.h"
#include "spoken_words.h"
#include "win32_test_support.h"
#include "words/catalogue.h"

namespace zemt {
namespace {

RECT ClientRectOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

RECT RectInParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A control's number in the window, by its name.
int ControlIdNamed(std::string_view name) {
    for (const ControlLayout& layout : FormLayout::kControls)
        if (layout.name == name) return layout.id;
    ADD_FAILURE() << "no control " << name;
    return 0;
}

TEST(Win32Form1, HasTheFixedDialogLayout) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    Form1 form(nullptr);
    // The design at 96 DPI, and everything by DPI over 96 at another (the
    // Windows run repeats this test in a prefix at 144 DPI).
    const char* testDpi = std::getenv("ZEMT_TEST_DPI");
    const int dpi = testDpi ? std::atoi(testDpi) : 96;
    EXPECT_EQ(testing::SystemDpiOf(form.Handle()), dpi);
    const double scale = dpi / 96.0;
    const RECT client = ClientRectOf(form.Handle());
    if (dpi == 96) {
        EXPECT_EQ(client.right, testing::kExpectedClientWidth);
        EXPECT_EQ(client.bottom, testing::kExpectedClientHeight);
    }
    EXPECT_NEAR(client.right, testing::kExpectedClientWidth * scale, 1);
    EXPECT_NEAR(client.bottom, testing::kExpectedClientHeight * scale, 1);
    // MS Sans Serif at 8 points: 11 pixels high at 96 DPI, 16 at 144.
    for (const Form1::ControlId id : {Form1::kButton1, Form1::kMemo1, Form1::kLabel1, Form1::kComboBox1}) {
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(form.Control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, -std::lround(8 * dpi / 72.0)) << id;
        EXPECT_EQ(font.lfWeight, id == Form1::kLabel1 ? FW_BOLD : FW_NORMAL) << id;
    }
    EXPECT_EQ(WindowText(form.Handle()), "ZEMT Riro Firmware Updater ver. 0.1 ");
    const LONG style = GetWindowLongA(form.Handle(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, 335);
    EXPECT_EQ(outer.top, 220);

    for (const auto& c : testing::kExpectedControls) {
        if (c.name == "ComboBox1") continue;  // its window is as high as its opened list
        HWND control = GetDlgItem(form.Handle(), ControlIdNamed(c.name));
        const RECT rect = RectInParent(control);
        EXPECT_NEAR(rect.left, c.left * scale, 1) << c.name;
        EXPECT_NEAR(rect.top, c.top * scale, 1) << c.name;
        EXPECT_NEAR(rect.right - rect.left, c.width * scale, 1) << c.name;
        EXPECT_NEAR(rect.bottom - rect.top, c.height * scale, 1) << c.name;
        EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) != 0, c.tabStop) << c.name;
        // Outside the client area: not visible, so assistive technology passes it by.
        EXPECT_EQ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0, c.visible) << c.name;
    }
    EXPECT_EQ(WindowText(form.Control(Form1::kButton1)), "Update ZEMT Riro");
    EXPECT_EQ(WindowText(form.Control(Form1::kLabel1)), "Log:");
    EXPECT_EQ(WindowText(form.Control(Form1::kEdit1)), "Edit1");
    EXPECT_EQ(WindowText(form.Control(Form1::kEdit5)), "abcde");
    HWND combo = form.Control(Form1::kComboBox1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(form.Control(Form1::kProgressBar1), PBM_GETRANGE, FALSE, 0), 100);
}

// A text's width in a control's font, as the control draws it.
int WidthInControlsFont(HWND control, const std::string& text) {
    const std::wstring wide = WideOf(text);
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size.cx;
}

// A name of 40 characters on the real list: closed, the list keeps its
// width and shows the entry's head and its end; its tooltip gives the whole
// entry; opened, it is wide enough for the whole entry, within the screen.
TEST(Win32Form1, ALongNameIsShownWithItsEndAndWholeWhereThereIsRoom) {
    testing::CurrentFolder folder;
    folder.File("abc.zemt");
    folder.File("riro-firmware-for-the-big-workshop-v1.20.zemt");
    Form1 form(nullptr);
    HWND list = form.Control(Form1::kComboBox1);
    SendMessageA(list, CB_SETCURSEL, 1, 0);
    const std::string entry = "Firmware v. riro-firmware-for-the-big-workshop-v1.20";
    ASSERT_EQ(FirmwareEntry(list, 1), entry);  // the list holds it whole, for a screen reader too

    const MiddleElision closed = ClosedFirmwareText(list, entry);
    EXPECT_TRUE(closed.cut);
    EXPECT_EQ(closed.head.rfind("Firmware", 0), 0u) << closed.head;
    EXPECT_TRUE(closed.tail.ends_with("-v1.20")) << closed.tail;
    EXPECT_LT(WidthInControlsFont(list, closed.head + "..." + closed.tail),
              RectInParent(list).right - RectInParent(list).left);
    EXPECT_FALSE(ClosedFirmwareText(list, "Firmware v. abc").cut);

    NMTTDISPINFOA request{};
    request.hdr.idFrom = reinterpret_cast<UINT_PTR>(list);
    request.hdr.code = TTN_GETDISPINFOA;
    request.uFlags = TTF_IDISHWND;
    SendMessageA(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    ASSERT_NE(request.lpszText, nullptr);
    EXPECT_EQ(std::string(request.lpszText), entry);

    const int opened = static_cast<int>(SendMessageA(list, CB_GETDROPPEDWIDTH, 0, 0));
    EXPECT_GE(opened, WidthInControlsFont(list, entry)) << opened;
    EXPECT_LE(opened, GetSystemMetrics(SM_CXVIRTUALSCREEN)) << opened;
}

TEST(Win32Form1, ListsInNameOrderWhateverTheFolderStores) {
    testing::CurrentFolder folder;
    for (const auto& name : testing::kFilesInStorageOrder) folder.File(name);
    Form1 form(nullptr);
    HWND list = form.Control(Form1::kComboBox1);
    std::vector<std::string> listed;
    for (int k = 0; k < SendMessageA(list, CB_GETCOUNT, 0, 0); ++k) listed.push_back(FirmwareEntry(list, k));
    EXPECT_EQ(listed, testing::kEntriesInNameOrder);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0);
}

// A move to a monitor of another DPI: Windows suggests the new frame, the
// window lays itself out again at that DPI.
TEST(Win32Form1, AMoveToAMonitorOfAnotherDpiScalesTheWindowAndItsFontAgain) {
    testing::CurrentFolder folder;
    Form1 form(nullptr);
    const int from = testing::SystemDpiOf(form.Handle());
    const int to = from * 3 / 2;
    RECT suggested{100, 80, 900, 700};
    SendMessageA(form.Handle(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    const double scale = to / 96.0;
    const RECT client = ClientRectOf(form.Handle());
    EXPECT_NEAR(client.right, 437 * scale, 1);
    EXPECT_NEAR(client.bottom, 245 * scale, 1);
    RECT outer{};
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 80);
    const RECT bar = RectInParent(form.Control(Form1::kProgressBar1));
    EXPECT_NEAR(bar.top, 208 * scale, 1);
    EXPECT_NEAR(bar.right - bar.left, 409 * scale, 1);
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(form.Control(Form1::kMemo1), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -std::lround(8 * to / 72.0));
}

TEST(Win32Form1, AClickRunsTheUpdateAndTheControlsShowTheOutcome) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    folder.File("zz top.zemt");
    testing::PutStandInFirstOnPath();
    Form1 form(nullptr);
    HWND combo = form.Control(Form1::kComboBox1);
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);

    SetEnvironmentVariableA("STAND_IN_FIXTURE", testing::WindowsPath(ZEMT_FIXTURE_DIR "/7.1-windows-ok.txt").c_str());
    SetEnvironmentVariableA("STAND_IN_ARGS", (folder.Path() + "\\args").c_str());  // avrdude starts elsewhere
    SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
    SetEnvironmentVariableA("STAND_IN_FIXTURE", nullptr);
    SetEnvironmentVariableA("STAND_IN_ARGS", nullptr);

    // The whole output arrives in one read, and every stage line is there.
    EXPECT_EQ(testing::Lines(WindowText(form.Control(Form1::kMemo1))),
              (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", ReadingSettingsLine(),
                                 "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
    EXPECT_EQ(WindowText(form.Control(Form1::kEdit2)), "63");
    EXPECT_EQ(SendMessageA(form.Control(Form1::kProgressBar1), PBM_GETPOS, 0, 0), 100);
    EXPECT_TRUE(IsWindowEnabled(form.Control(Form1::kButton1)));
    const Text raw = WindowText(form.Control(Form1::kRichEdit1));
    EXPECT_NE(raw.find("avrdude done.  Thank you."), Text::npos);

    std::ifstream in("args", std::ios::binary);
    std::vector<Text> arguments;
    for (Text argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    const Text picked = WindowText(form.Control(Form1::kEdit5));
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments.back(), "flash:w:" + picked + ".zemt");
}

// A failure leaves the bar where it stopped, in red (and in the visual
// style's error state); the next run starts it in its normal colour again.
TEST(Win32Form1, AFailureTurnsTheBarRedUntilTheNextRun) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    Form1 form(nullptr);
    HWND bar = form.Control(Form1::kProgressBar1);
    // Where the bar ends shows on all four sides, failed or not, in the
    // screen's pixels (the window's background F5F5F5, the frame of a
    // "Done!" bar AEAEAE under Wine).
    constexpr int kVisible = 40;
    for (const char* fixture : {"8.2-unplug-verify", "7.1-windows-ok"}) {
        SetEnvironmentVariableA("STAND_IN_FIXTURE",
                                testing::WindowsPath((Text(ZEMT_FIXTURE_DIR "/") + fixture + ".txt").c_str()).c_str());
        SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
        SetEnvironmentVariableA("STAND_IN_FIXTURE", nullptr);
        const bool failed = Text(fixture) != "7.1-windows-ok";
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), failed ? 57 : 100) << fixture;  // 6 % into the verification
        EXPECT_EQ(testing::BarShowsFailure(bar), failed) << fixture;
        for (const int side : testing::EdgeContrast(bar)) EXPECT_GE(side, kVisible) << fixture;
    }
    const std::vector<Text> lines = testing::Lines(WindowText(form.Control(Form1::kMemo1)));
    ASSERT_GE(lines.size(), 9u);
    // A refusal fails the click before any progress: the bar at 0 keeps its frame.
    std::ofstream("abcde.zemt", std::ios::binary) << Text(64, '\xFF');
    SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(testing::BarShowsFailure(bar));
    for (const int side : testing::EdgeContrast(bar)) EXPECT_GE(side, kVisible);
    // The pull-out said as soon as avrdude names it; behind the reason, the next step.
    EXPECT_EQ(lines[5], "The connection to the programmer was lost. avrdude is ending its run; wait for its verdict.");
    EXPECT_EQ(lines[8],
              "The connection to the programmer was lost: plug the programmer in again and run the update "
              "again. The device will not start until an update says \"Done!\".");
}

// The user's UI language, as Windows gives it (the Windows run repeats this
// test under German and Russian, at 96 and at 144 DPI): the window's words,
// an update's lines and a failure's advice in it, each text within its
// control, measured in the control's own font.
TEST(Win32Form1, TheWindowSpeaksTheUsersLanguage) {
    UseLanguage(Win32UserLanguage());  // as the program does at its start
    const testing::SpokenWords& said = testing::SpokenWordsOf(CodeOf(LanguageInUse()));
    const char* wanted = std::getenv("ZEMT_TEST_LANGUAGE");
    EXPECT_EQ(said.code, wanted ? wanted : "en");
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    Form1 form(nullptr);
    HWND button = form.Control(Form1::kButton1), combo = form.Control(Form1::kComboBox1);
    const std::array labels{form.Control(Form1::kLabel1), form.Control(Form1::kLabel2)};
    EXPECT_EQ((std::vector<Text>{WindowText(form.Handle()), WindowText(button), WindowText(labels[0]),
                                 WindowText(labels[1]), FirmwareEntry(combo, 0)}),
              (std::vector<Text>{said.title, said.button, said.logLabel, said.progressLabel, said.entry}));
    for (const auto& [fixture, lines] : {std::pair{"7.1-windows-ok", said.done}, {"8.2-unplug-verify", said.failure}}) {
        const size_t before = testing::Lines(WindowText(form.Control(Form1::kMemo1))).size();
        SetEnvironmentVariableA("STAND_IN_FIXTURE",
                                testing::WindowsPath((Text(ZEMT_FIXTURE_DIR "/") + fixture + ".txt").c_str()).c_str());
        SendMessageA(button, BM_CLICK, 0, 0);
        SetEnvironmentVariableA("STAND_IN_FIXTURE", nullptr);
        const std::vector<Text> added = testing::Lines(WindowText(form.Control(Form1::kMemo1)));
        ASSERT_GE(added.size(), before + lines.size()) << fixture;
        EXPECT_EQ(std::vector<Text>(added.end() - static_cast<long>(lines.size()), added.end()), lines) << fixture;
    }
    UseLanguage(Language::English);

    // Each text within its control, in the control's font: the button's with
    // its edges, the list's closed entry whole, the labels in the window, and
    // every word of every status line within the log's width, where it wraps.
    const auto extent = WidthInControlsFont;
    const RECT buttonRect = ClientRectOf(button);
    EXPECT_LE(extent(button, said.button) + 4 * GetSystemMetrics(SM_CXEDGE), buttonRect.right) << said.button;
    EXPECT_FALSE(ClosedFirmwareText(combo, FirmwareEntry(combo, 0)).cut);
    const RECT client = ClientRectOf(form.Handle());
    for (HWND label : labels) EXPECT_LE(RectInParent(label).right, client.right);
    HWND memo = form.Control(Form1::kMemo1);
    RECT room{};
    SendMessageW(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    for (const Text& line : testing::Lines(WindowText(memo)))
        for (size_t from = 0, end; from <= line.size(); from = end + 1) {
            end = std::min(line.find(' ', from), line.size());
            const Text word = line.substr(from, end - from);
            EXPECT_LE(extent(memo, word), room.right - room.left) << word;
        }
}

// Recorded output of each version at real hardware's pace, sped up.
TEST(Win32Form1, EveryVersionAtItsOwnPaceShowsTheFiveLinesAndAFullBar) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    for (const char* version : {"6.3", "7.1", "8.2"}) {
        Form1 form(nullptr);
        const Text fixture = Text(ZEMT_FIXTURE_DIR "/") + version + "-slow";
        SetEnvironmentVariableA("STAND_IN_FIXTURE", testing::WindowsPath((fixture + ".txt").c_str()).c_str());
        SetEnvironmentVariableA("STAND_IN_TIMING", testing::WindowsPath((fixture + ".timing").c_str()).c_str());
        SetEnvironmentVariableA("STAND_IN_PACE", "0.1");
        SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
        for (const char* name : {"STAND_IN_FIXTURE", "STAND_IN_TIMING", "STAND_IN_PACE"})
            SetEnvironmentVariableA(name, nullptr);
        EXPECT_EQ(testing::Lines(WindowText(form.Control(Form1::kMemo1))),
                  (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", ReadingSettingsLine(),
                                     "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}))
            << version;
        EXPECT_EQ(SendMessageA(form.Control(Form1::kProgressBar1), PBM_GETPOS, 0, 0), 100) << version;
    }
}

TEST(Win32Form1, TheFieldsAndTheBarFollowAProgressLine) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    Form1 form(nullptr);
    std::ofstream script("script");
    for (int k = 0; k < 12; ++k) script << "out line\\r\\n\n";
    script << "out Writing | #####\nsleep 400\nexit 0\n";
    script.close();
    SetEnvironmentVariableA("STAND_IN_SCRIPT",
                            (folder.Path() + "\\script").c_str());  // avrdude starts in a folder of its own
    SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
    SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
    EXPECT_EQ(WindowText(form.Control(Form1::kEdit2)), "12");
    EXPECT_EQ(WindowText(form.Control(Form1::kEdit4)), "#####");
    EXPECT_EQ(SendMessageA(form.Control(Form1::kProgressBar1), PBM_GETPOS, 0, 0), 10);
}

// What a timer sees in the middle of a run, through the run's own pump.
struct MidRun {
    static inline HWND form = nullptr;
    static inline std::vector<Text> seen;
    static void CALLBACK CloseAndLook(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        SendMessageA(form, WM_CLOSE, 0, 0);
        seen.push_back(IsWindow(form) ? "open after close" : "closed at once");
        const LRESULT endSession = SendMessageA(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        seen.push_back(endSession ? "log-off allowed" : "log-off held off");
        SendMessageA(GetDlgItem(form, Form1::kButton1), BM_CLICK, 0, 0);  // refused
    }
};

// A close during a run is held, and so is a log-off. After "Done!" the
// window closes and the program ends; after "Faild!" it stays open, and the
// next close closes it.
TEST(Win32Form1, ACloseALogOffAndAClickDuringARunWaitForItsEnd) {
    const struct {
        const char* script;
        bool closesAfterTheRun;
    } cases[] = {
        {"sleep 500\nout avrdude: 20480 bytes of flash verified\\n\nexit 0\n", true},
        {"sleep 500\nout avrdude: verification error\\n\nexit 1\n", false},
    };
    for (const auto& c : cases) {
        testing::CurrentFolder folder;
        folder.File("abcde.zemt");
        testing::PutStandInFirstOnPath();
        Form1 form(nullptr);
        std::ofstream("script") << c.script;
        SetEnvironmentVariableA("STAND_IN_SCRIPT",
                                (folder.Path() + "\\script").c_str());  // avrdude starts in a folder of its own
        MidRun::form = form.Handle();
        MidRun::seen.clear();
        SetTimer(nullptr, 0, 200, &MidRun::CloseAndLook);
        SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
        SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
        EXPECT_EQ(MidRun::seen, (std::vector<Text>{"open after close", "log-off held off"})) << c.script;
        EXPECT_EQ(!IsWindow(form.Handle()), c.closesAfterTheRun) << c.script;
        if (!c.closesAfterTheRun) {
            const std::vector<Text> lines = testing::Lines(WindowText(form.Control(Form1::kMemo1)));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), Say(Message::StayedOpen));
            EXPECT_NE(std::find(lines.begin(), lines.end(), Say(Message::ClosesAfterTheUpdate)), lines.end());
            SendMessageA(form.Handle(), WM_CLOSE, 0, 0);  // the next close closes
            EXPECT_FALSE(IsWindow(form.Handle()));
        }
        MSG quit;
        EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << c.script;  // and the program ends
    }
}

// Closes the window twice once the silence is said, looking after each.
struct SilentRun {
    static inline Form1* form = nullptr;
    static inline Text silence;
    static inline std::vector<Text> afterCloses;
    static inline bool logOffHeld = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        const std::vector<Text> lines = testing::Lines(WindowText(form->Control(Form1::kMemo1)));
        if (afterCloses.empty() && (lines.empty() || lines.back() != silence)) return;
        logOffHeld = !SendMessageA(form->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
        afterCloses.push_back(IsWindow(form->Handle()) ? testing::Lines(WindowText(form->Control(Form1::kMemo1))).back()
                                                       : "closed");
        if (afterCloses.size() == 2) KillTimer(nullptr, id);
    }
};

// A stand-in that starts a child of its own and goes silent: the silence is
// said, a log-off is still held off, the first close asks, the second stops
// it and its child through the run's job, and the failure stays in view.
TEST(Win32Form1, ASilentAvrdudeIsStoppedByASecondClose) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    Form1 form(nullptr);
    const Text pidFile = folder.Path() + "\\grandchild.pid";
    std::ofstream("script") << "out avrdude: writing flash\\n\nspawn " << pidFile << "\nsleep 600000\n";
    SetEnvironmentVariableA("STAND_IN_SCRIPT", (folder.Path() + "\\script").c_str());
    SilentRun::form = &form;
    SilentRun::silence = SilenceLine(kSilenceLimit);
    SilentRun::afterCloses.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &SilentRun::Tick);
    SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);  // back once the run has ended
    KillTimer(nullptr, timer);
    SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);

    EXPECT_TRUE(SilentRun::logOffHeld);
    EXPECT_EQ(SilentRun::afterCloses, (std::vector<Text>{Say(Message::CloseAgain), Say(Message::CloseAgain)}));
    ASSERT_TRUE(IsWindow(form.Handle()));
    const std::vector<Text> lines = testing::Lines(WindowText(form.Control(Form1::kMemo1)));
    const auto failed = std::find(lines.begin(), lines.end(), "Firmware update: Faild!");
    ASSERT_NE(failed, lines.end());
    ASSERT_EQ(lines.end() - failed, 4);
    EXPECT_TRUE(failed[1].starts_with("avrdude printed nothing for ") && failed[1].ends_with(" s and was stopped."))
        << failed[1];
    EXPECT_EQ(failed[2], Say(Message::StoppedStep));
    EXPECT_EQ(failed[3], Say(Message::StayedOpen));
    EXPECT_TRUE(testing::BarShowsFailure(form.Control(Form1::kProgressBar1)));
    std::string grandchild;
    std::getline(std::ifstream(pidFile), grandchild);
    ASSERT_FALSE(grandchild.empty());
    bool gone = false;
    for (int k = 0; k < 100 && !(gone = testing::ProcessGone(grandchild)); ++k) Sleep(50);
    EXPECT_TRUE(gone) << "the stand-in's own child " << grandchild << " outlived it";
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);  // the next close closes
    EXPECT_FALSE(IsWindow(form.Handle()));
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

struct FocusMidRun {
    static inline HWND moveTo = nullptr, seen = nullptr;
    static void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        seen = GetFocus();
        for (const char key : {'T', 'Y', 'P', 'E'}) {  // typed as a person would, to what has the focus
            SendMessageA(seen, WM_KEYDOWN, key, 0);
            SendMessageA(seen, WM_CHAR, key, 0);
            SendMessageA(seen, WM_KEYUP, key, 0);
        }
        if (moveTo) SetFocus(moveTo);
    }
};

// While the button is off the window holds the keyboard: keys typed reach no
// control. The button has it again at the end, unless the user put it
// elsewhere meanwhile.
TEST(Win32Form1, TheKeyboardStaysWithTheButtonThroughARun) {
    for (const bool userMovesTheFocus : {false, true}) {
        testing::CurrentFolder folder;
        folder.File("abcde.zemt");
        testing::PutStandInFirstOnPath();
        Form1 form(nullptr);
        ShowWindow(form.Handle(), SW_SHOW);
        HWND button = form.Control(Form1::kButton1), combo = form.Control(Form1::kComboBox1);
        SetFocus(button);
        ASSERT_EQ(GetFocus(), button);
        std::ofstream("script") << "sleep 400\nout avrdude: 20480 bytes of flash verified\\n\nexit 0\n";
        SetEnvironmentVariableA("STAND_IN_SCRIPT",
                                (folder.Path() + "\\script").c_str());  // avrdude starts in a folder of its own
        FocusMidRun::moveTo = userMovesTheFocus ? combo : nullptr;
        FocusMidRun::seen = nullptr;
        SetTimer(nullptr, 0, 200, &FocusMidRun::Look);
        SendMessageA(button, BM_CLICK, 0, 0);
        SetEnvironmentVariableA("STAND_IN_SCRIPT", nullptr);
        EXPECT_EQ(FocusMidRun::seen, form.Handle()) << userMovesTheFocus;
        EXPECT_EQ(testing::Lines(WindowText(form.Control(Form1::kMemo1))),
                  (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", ReadingSettingsLine(),
                                     "Done!"}));
        EXPECT_EQ(GetFocus(), userMovesTheFocus ? combo : button);
    }
}

TEST(Win32Form1, ALogOffOutsideARunGoesThrough) {
    testing::CurrentFolder folder;
    Form1 form(nullptr);
    EXPECT_TRUE(SendMessageA(form.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
}

// An icon's size and pixels, as 32-bit colour.
struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const IconImage&) const = default;
};

IconImage ImageOf(HICON icon) {
    IconImage image;
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return image;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    image.width = bitmap.bmWidth;
    image.height = bitmap.bmHeight;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), image.width, -image.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(image.height), image.pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return image;
}

// The taskbar button's window shows the program's own icon, large and
// small at the system's sizes, as its class's and as its own: read back
// from the window and held against the icon in zemt3Project1.exe. (Wine
// cannot read the icons of another program's window: the window is this
// program's, with the same resources.)
TEST(Win32Form1, TheTaskbarButtonShowsTheProgramsOwnIcon) {
    HWND application = CreateApplicationWindow("zemt3project1");
    ASSERT_NE(application, nullptr);
    HMODULE program = LoadLibraryExA(testing::WindowsPath(ZEMT_UPDATER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    const auto fromFile = [&](int width, int height) {
        HICON icon = static_cast<HICON>(
            LoadImageA(program, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(width), GetSystemMetrics(height), 0));
        IconImage image = ImageOf(icon);
        DestroyIcon(icon);
        return image;
    };
    const IconImage large = fromFile(SM_CXICON, SM_CYICON), small = fromFile(SM_CXSMICON, SM_CYSMICON);
    ASSERT_EQ(large.width, GetSystemMetrics(SM_CXICON));
    ASSERT_FALSE(large == small);
    const IconImage generic = ImageOf(LoadIcon(nullptr, IDI_APPLICATION));
    EXPECT_FALSE(large == generic);
    const auto shown = [&](WPARAM kind) {
        return ImageOf(reinterpret_cast<HICON>(SendMessageA(application, WM_GETICON, kind, 0)));
    };
    EXPECT_EQ(shown(ICON_BIG), large);
    EXPECT_EQ(shown(ICON_SMALL), small);
    EXPECT_EQ(ImageOf(reinterpret_cast<HICON>(GetClassLongPtrA(application, GCLP_HICON))), large);
    EXPECT_EQ(ImageOf(reinterpret_cast<HICON>(GetClassLongPtrA(application, GCLP_HICONSM))), small);
    FreeLibrary(program);
    DestroyWindow(application);
}

// The shell's taskbar list as a test sees it: every progress call, as
// "state" or a value, for the button it was made for.
class FakeTaskbarList : public ITaskbarList3 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND button, ULONGLONG done, ULONGLONG total) override {
        Note(button, std::to_string(done) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND button, TBPFLAG state) override {
        const char* name = state == TBPF_NOPROGRESS ? "none"
                           : state == TBPF_NORMAL   ? "normal"
                           : state == TBPF_ERROR    ? "error"
                                                    : "other";
        Note(button, name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

    std::vector<std::string> calls;
    std::vector<HWND> buttons;
    ULONG references = 1;

private:
    void Note(HWND button, const std::string& call) {
        calls.push_back(call);
        buttons.push_back(button);
    }
};

// Recorded output of each version, then a failure, on the taskbar button:
// normal from 0, every value the bar shows, then no progress after
// "Done!" and the error state where the bar stopped after "Faild!". The
// button is the application window's, and the form holds the list only
// while it lives.
TEST(Win32Form1, TheTaskbarButtonFollowsTheBarAndEndsWithTheVerdict) {
    testing::CurrentFolder folder;
    folder.File("abcde.zemt");
    testing::PutStandInFirstOnPath();
    HWND application = CreateApplicationWindow("zemt3project1");
    FakeTaskbarList list;
    {
        Form1 form(application);
        form.ConnectTaskbar(&list);
        EXPECT_EQ(list.references, 2u);
        for (const char* run : {"6.3-slow", "7.1-slow", "8.2-slow", "8.2-unplug-verify"}) {
            const Text fixture = Text(ZEMT_FIXTURE_DIR "/") + run;
            const bool slow = Text(run).ends_with("slow");
            SetEnvironmentVariableA("STAND_IN_FIXTURE", testing::WindowsPath((fixture + ".txt").c_str()).c_str());
            if (slow)
                SetEnvironmentVariableA("STAND_IN_TIMING", testing::WindowsPath((fixture + ".timing").c_str()).c_str());
            SetEnvironmentVariableA("STAND_IN_PACE", "0.1");
            list.calls.clear();
            SendMessageA(form.Control(Form1::kButton1), BM_CLICK, 0, 0);
            for (const char* name : {"STAND_IN_FIXTURE", "STAND_IN_TIMING", "STAND_IN_PACE"})
                SetEnvironmentVariableA(name, nullptr);

            const auto& calls = list.calls;
            ASSERT_GE(calls.size(), 3u) << run;
            EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
                      (std::vector<std::string>{"normal", "0/100"}))
                << run;
            const int bar = static_cast<int>(SendMessageA(form.Control(Form1::kProgressBar1), PBM_GETPOS, 0, 0));
            if (slow) {
                EXPECT_EQ(calls.back(), "none") << run;
                EXPECT_EQ(calls[calls.size() - 2], "100/100") << run;
                const auto onItsWay = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
                    return call.ends_with("/100") && call != "0/100" && call != "100/100";
                });
                EXPECT_GE(onItsWay, 5) << run;
            } else {
                EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
                          (std::vector<std::string>{"error", std::to_string(bar) + "/100"}))
                    << run;
            }
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "error"), slow ? 0 : 1) << run;
        }
        for (HWND button : list.buttons) EXPECT_EQ(button, application);
    }
    EXPECT_EQ(list.references, 1u);
    DestroyWindow(application);
}

}  // namespace
}  // namespace zemt
