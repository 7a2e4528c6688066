#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>

#include "firmware/firmware_file.h"
#include "firmware/intel_hex_form.h"
#include "app/application_title.h"
#include "app/zemt3.h"
#include "common/sha256.h"
#include "update/settings_keeper.h"
#include "run/failure_advice.h"
#include "run/interpret_raw_log.h"
#include "settings/device_settings.h"
#include "run/avrdude_command.h"
#include "fakes.h"
#include "run_window.h"
#include "test_support.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

using FolderOf = testing::FakeFolder;

struct Window : FormWindow {
    void Close() override { ++closes; }
    void SetUpdateRunning(bool value) override { running.push_back(value); }
    bool IsActive() const override { return active; }
    void RequestAttention() override { attentionWhileRunning.push_back(!running.empty() && running.back()); }
    int closes = 0;
    std::vector<bool> running;
    bool active = true;
    std::vector<bool> attentionWhileRunning;  // one entry per request
};

// What the taskbar or dock is told, and whether each move showed the bar's own place.
struct Indicator : RunIndicator {
    explicit Indicator(const testing::FakeBar& shownBar) : bar(shownBar) {}
    void Started() override { calls.push_back("started"); }
    void Progressed(int position) override {
        calls.push_back(std::to_string(position));
        if (position != bar.position) ++movesOffTheBar;
    }
    void Failed(int position) override { calls.push_back("failed at " + std::to_string(position)); }
    void Done() override { calls.push_back("done"); }
    const testing::FakeBar& bar;
    std::vector<Text> calls;
    int movesOffTheBar = 0;
};

struct Errors : ErrorBox {
    void Show(const Text& caption, const Text& message) override { shown.push_back(caption + "|" + message); }
    std::vector<Text> shown;
};

// Records what the window keeps for support.
struct KeptRuns : SupportLog {
    void Keep(const RunRecord& record) noexcept override { records.push_back(record); }
    ReadCopy KeepReadCopy(std::string_view, std::chrono::system_clock::time_point,
                          std::string_view hex) noexcept override {
        settings.emplace_back(hex);
        return {"/home/riro/.local/state/settings-" + std::to_string(settings.size()) + ".hex", {}};
    }
    std::vector<RunRecord> records;
    std::vector<Text> settings;
};

template <typename List = testing::FakeFirmwareList>
struct BasicFormFixture {
    explicit BasicFormFixture(std::vector<Text> files, SupportLog& supportLog = NoSupportLog(),
                              std::optional<Text> opened = std::nullopt)
        : folder(files),
          places(folder, "/home/riro", files),
          form(FormControls{button, list, rawLog, edit2, edit4, edit5, bar, memo},
               FormServices{.directorySearch = folder,
                            .fileProbe = folder,
                            .handoverFolders = handover,
                            .launcher = launcher,
                            .workingFolder = places,
                            .host = HostSystem::Posix,
                            .supportLog = supportLog,
                            .usbBus = usb,
                            .updateClaims = claims,
                            .keepAwake = awake,
                            .clock = [this] { return now; }},
               FormFrontEnd{.pump = pump,
                            .errorBox = errors,
                            .window = window,
                            .applicationTitle = "zemt3project1",
                            .openedPath = std::move(opened),
                            .indicator = indicator}) {}

    std::vector<Text> FlashedFile() const {
        const auto& arguments = launcher.started.back();
        return {arguments.back()};
    }

    FolderOf folder;
    testing::FakeWorkingFolder places;
    testing::FakeButton button;
    List list;
    RawLog rawLog;
    testing::FakeField edit2{"Edit2"}, edit4{"Edit4"}, edit5{"Edit5"};
    testing::FakeBar bar;
    testing::FakeStatusLog memo;
    testing::FakeHandoverFolders handover;
    testing::FakeUsbBus usb;
    testing::FakeUpdateClaims claims;
    testing::FakeKeepAwake awake;
    testing::FakeLauncher launcher;
    testing::FakePump pump;
    Errors errors;
    Window window;
    Indicator indicator{bar};
    std::chrono::steady_clock::time_point now{};  // the run's clock, moved on by a test
    TForm1 form;
};
using FormFixture = BasicFormFixture<>;

TEST(TForm1, CreationListsTheFolderAndSelectsTheFirstEntry) {
    FormFixture f({"b.zemt", "a.zemt"});
    f.form.OnCreate();
    EXPECT_EQ(f.list.Entries().size(), 2u);
    EXPECT_EQ(f.list.selected, 0);
    EXPECT_EQ(f.edit5.text, "a");  // in name order

    f.list.selected = 1;
    f.form.OnComboBox1Change();
    EXPECT_EQ(f.edit5.text, "b");
    // What a killed updater left behind is cleared once, at start.
    EXPECT_EQ(f.handover.leftBehindRemovals, 1);
}

// avrdude is handed the image read from the file listed, in the one form,
// in a folder of the run's own that is gone after the run: under the file's
// own name where every avrdude spells and parses it, else a plain one.
TEST(TForm1, TheFileFlashedIsTheFileListed) {
    const Text oneForm = IntelHexForm(ReadFirmwareFile(testing::kGoodImage).image);
    const struct {
        Text name, handed;
    } cases[] = {
        {"abc.zemt", "abc.zemt"},
        {"abcdefgh.zemt", "abcdefgh.zemt"},
        {"ABC.ZEMT", "ABC.ZEMT"},
        {"a b (2).zemt", "a b (2).zemt"},
        {".zemt", ".zemt"},
        {"it's a b, 100% [v2].zemt", "it's a b, 100% [v2].zemt"},
        {"-x;$(rm -rf ~)'\".zemt", "firmware.zemt"},
        {"\xff\xfe.zemt", "firmware.zemt"},
        {"fw:i.zemt", "firmware.zemt"},  // avrdude would read "i.zemt" as a format
        {"-v.zemt", "firmware.zemt"},
    };
    for (const auto& c : cases) {
        FormFixture f({c.name});
        f.form.OnCreate();
        f.form.OnButton1Click();
        ASSERT_EQ(f.launcher.FlashRuns().size(), 1u) << c.name;
        const std::vector<Text> expected = {"avrdude", "-v", "-p",  "m2560", "-c",
                                            "usbasp",  "-P", "usb", "-U",    "flash:w:" + c.handed};
        EXPECT_EQ(f.launcher.FlashRuns().back(), expected);
        ASSERT_EQ(f.handover.made.size(), 1u) << c.name;
        EXPECT_EQ(f.handover.made[0].name, c.handed) << c.name;
        EXPECT_EQ(f.handover.made[0].bytes, oneForm) << c.name;
        EXPECT_TRUE(f.handover.made[0].removed) << c.name;
        EXPECT_EQ(f.launcher.startedIn.back(), "/run/handover-0") << c.name;
        EXPECT_EQ(f.memo.lines, (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                                   ReadingSettingsLine(), "Done!"}));
    }
}

// The version field shows the chosen entry's version; the file flashed is
// the entry's own file, whatever the field holds, and is never rebuilt
// from the field's text.
TEST(TForm1, TheFileFlashedIsTheChosenEntrysWhateverTheVersionFieldHolds) {
    FormFixture f({"abcde.zemt", "other.zemt"});
    f.form.OnCreate();
    f.edit5.text = "other";
    f.form.OnButton1Click();
    ASSERT_EQ(f.handover.made.size(), 1u);
    EXPECT_EQ(f.handover.made[0].name, "abcde.zemt");
    EXPECT_EQ(f.launcher.FlashRuns().back().back(), "flash:w:abcde.zemt");
}

TEST(TForm1, TwoFilesWithTheSameFirstFiveCharactersEachFlashTheirOwn) {
    FormFixture f({"abcde1.zemt", "abcde2.zemt"});
    f.form.OnCreate();
    f.list.selected = 1;
    f.form.OnComboBox1Change();
    f.form.OnButton1Click();
    EXPECT_EQ(f.FlashedFile(), std::vector<Text>{"flash:w:abcde2.zemt"});
}

// avrdude erases the chip before it reads the file: a file that is missing,
// unreadable or damaged never reaches it, and the failure says so.
TEST(TForm1, NeverStartsAvrdudeOnAFileThatIsMissingUnreadableOrDamaged) {
    struct Case {
        const char* name;
        std::function<void(FormFixture&)> spoil;
        Text reason;
        Text nextStep;
    };
    const Text kept = "Nothing was written: the device still holds its old firmware.";
    const Text askAgain = kept + " Ask for the file again.";
    const Case cases[] = {
        {"gone since the listing", [](FormFixture& f) { f.folder.removed.insert("abc.zemt"); },
         "The firmware file abc.zemt is not in this folder any more.", kept},
        {"unreadable", [](FormFixture& f) { f.folder.unreadable.insert("abc.zemt"); },
         "The firmware file abc.zemt cannot be read.", askAgain},
        {"damaged", [](FormFixture& f) { f.folder.contents["abc.zemt"] = ":0400000001020304F3\n:00000001FF\n"; },
         "The firmware file abc.zemt is damaged: line 1 has a wrong checksum.", askAgain},
        {"cut off", [](FormFixture& f) { f.folder.contents["abc.zemt"] = ":0400000001020304F2\n"; },
         "The firmware file abc.zemt is damaged: it has no end record: the file was cut off, as by a broken "
         "download.",
         askAgain},
        {"text in UTF-16", [](FormFixture& f) { f.folder.contents["abc.zemt"] = Text("\xFF\xFEh\0i\0", 6); },
         "The firmware file abc.zemt is text saved as UTF-16, not a firmware image.", askAgain},
        {"an erased flash", [](FormFixture& f) { f.folder.contents["abc.zemt"] = Text(20480, '\xFF'); },
         "The firmware file abc.zemt is damaged: every byte of it is 0xFF, as an erased flash reads back: it holds "
         "no program.",
         askAgain},
        // The next step follows the system's error.
        {"no room for avrdude's copy",
         [](FormFixture& f) {
             f.handover.failure = {HandoverFailure::Kind::DiskFull,
                                   "the file /tmp/x/abc.zemt cannot be written (No space left on device)"};
         },
         "The updater could not prepare the firmware for avrdude: the file /tmp/x/abc.zemt cannot be written (No "
         "space left on device).",
         kept + " Make room on the disk that holds the temporary folder, then run the update again."},
        {"no right to write the temporary folder",
         [](FormFixture& f) {
             f.handover.failure = {HandoverFailure::Kind::AccessDenied,
                                   "the folder /tmp cannot be written (Permission denied)"};
         },
         "The updater could not prepare the firmware for avrdude: the folder /tmp cannot be written (Permission "
         "denied).",
         kept + " Your account may not write into the temporary folder: set TMPDIR to a folder of your own, or ask "
                "whoever looks after this computer, then run the update again."},
        {"another error of the system",
         [](FormFixture& f) {
             f.handover.failure = {HandoverFailure::Kind::Other,
                                   "the folder /tmp cannot be written (Too many open files)"};
         },
         "The updater could not prepare the firmware for avrdude: the folder /tmp cannot be written (Too many open "
         "files).",
         kept + " Run the update again. If it fails again, send the newest support log to support (the README tells "
                "where it is)."},
    };
    for (const auto& c : cases) {
        KeptRuns runs;
        FormFixture f({"abc.zemt"}, runs);
        f.form.OnCreate();
        c.spoil(f);
        f.bar.position = 40;
        f.form.OnButton1Click();
        EXPECT_TRUE(f.launcher.started.empty()) << c.name;
        EXPECT_EQ(f.memo.lines, (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                                   "Firmware update: Faild!", c.reason, c.nextStep}))
            << c.name;
        EXPECT_TRUE(f.bar.failed) << c.name;
        EXPECT_EQ(f.bar.position, 0) << c.name;  // this click's failure, not the last run's place
        EXPECT_EQ(f.rawLog.Size(), 0u) << c.name;
        ASSERT_EQ(runs.records.size(), 1u) << c.name;
        EXPECT_EQ(runs.records[0].outcome, "not started: " + c.reason) << c.name;
        EXPECT_EQ(runs.records[0].arguments.back(), "flash:w:abc.zemt") << c.name;
        EXPECT_EQ(runs.records[0].output.Size(), 0u) << c.name;
        EXPECT_EQ(runs.records[0].statusLines, f.memo.lines) << c.name;
    }
}

// Nothing to flash is said at start, with the folder; a click says it again
// and starts nothing.
TEST(TForm1, AnEmptyFolderIsNamedAtOnceAndAClickStartsNothing) {
    FormFixture f({});
    f.form.OnCreate();
    EXPECT_EQ(f.edit5.text, "");
    EXPECT_EQ(f.list.selected, -1);
    const Text nothing =
        "No firmware file (*.zemt) in /home/riro. Open a .zemt file with the updater, or start it "
        "in the folder that holds one.";
    EXPECT_EQ(f.memo.lines, std::vector<Text>{nothing});
    f.form.OnButton1Click();
    EXPECT_TRUE(f.launcher.started.empty());
    EXPECT_EQ(f.memo.lines, (std::vector<Text>{nothing, nothing}));
    EXPECT_FALSE(f.bar.failed);
}

// The program's one argument: the file opened is the file chosen, in its own
// folder; anything else is said and the updater stays where it is. What
// avrdude gets is only ever the chosen entry's file name.
TEST(TForm1, TheFileOpenedIsTheFileChosen) {
    const Text awkward = "it's $(rm -rf ~) a b.zemt";
    const std::vector<Text> firmware = {"riro-1.10.zemt", "riro-1.2.zemt", "-v.zemt", awkward, "notes.txt"};
    const Text staying = ", so the updater lists the firmware files of /home/riro.";
    const struct {
        std::optional<Text> opened;
        Text folder, chosen, said;
    } cases[] = {
        {"/fw/riro-1.2.zemt", "/fw", "riro-1.2.zemt", ""},
        {"/fw/" + awkward, "/fw", awkward, ""},
        {"/fw/-v.zemt", "/fw", "-v.zemt", ""},
        {"zz.zemt", "/home/riro", "zz.zemt", ""},  // a name in the current folder
        {"/fw", "/fw", "-v.zemt", ""},             // a folder: its first entry in name order
        {"/fw/gone.zemt", "/home/riro", "abc.zemt", "The file /fw/gone.zemt was not found" + staying},
        {"/fw/notes.txt", "/home/riro", "abc.zemt", "/fw/notes.txt is not a firmware file (*.zemt)" + staying},
        {std::nullopt, "/home/riro", "abc.zemt", ""},
    };
    for (const auto& c : cases) {
        const Text label = c.opened.value_or("(none)");
        FormFixture f({"abc.zemt", "zz.zemt"}, NoSupportLog(), c.opened);
        f.places.folders["/fw"] = firmware;
        f.form.OnCreate();
        EXPECT_EQ(f.places.current, c.folder) << label;
        EXPECT_EQ(f.list.SelectedFileName(), c.chosen) << label;
        EXPECT_EQ(f.edit5.text, ItemVersion(f.list.SelectedText())) << label;
        EXPECT_EQ(f.memo.lines, c.said.empty() ? std::vector<Text>{} : std::vector<Text>{c.said}) << label;
        f.form.OnButton1Click();
        ASSERT_EQ(f.launcher.FlashRuns().size(), 1u) << label;
        EXPECT_EQ(f.launcher.FlashRuns()[0], UpdateCommand(HandedFileName(c.chosen), {})) << label;
    }
}

// A close during a run is answered at once; after "Done!" the window closes,
// after "Faild!" it stays open until the next close, unless a signal asked.
TEST(TForm1, ACloseDuringARunIsAnsweredAndWaitsForTheVerdict) {
    const struct {
        const char* name;
        int exitCode;
        bool signalled;
        bool closes;
    } cases[] = {{"done", 0, false, true}, {"failed", 1, false, false}, {"failed after a signal", 1, true, true}};
    for (const auto& c : cases) {
        FormFixture f({"abc.zemt"});
        f.form.OnCreate();
        f.launcher.status = {ExitStatus::Kind::Exited, c.exitCode};
        f.launcher.waitsUntilEnd = 3;
        bool closedAtOnce = true;
        f.pump.onPump = [&] {
            if (c.signalled) f.form.EndRequested();
            closedAtOnce = f.form.CloseQuery();
            f.pump.onPump = nullptr;
        };
        f.form.OnButton1Click();
        EXPECT_FALSE(closedAtOnce) << c.name;
        EXPECT_EQ(std::count(f.memo.lines.begin(), f.memo.lines.end(), Say(Message::ClosesAfterTheUpdate)), 1)
            << c.name;
        EXPECT_EQ(f.window.closes, c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(f.memo.lines.back() == Say(Message::StayedOpen), !c.closes) << c.name;
        EXPECT_TRUE(f.form.CloseQuery()) << c.name;  // the next close, with no run, closes
    }
}

// A close waits while avrdude prints; once its silence has been said, a
// close asks, the next one stops avrdude, and the run ends as a failure that
// stays in view and is kept for support.
TEST(TForm1, ASilentAvrdudeIsStoppedByASecondCloseAfterTheSilenceLine) {
    KeptRuns kept;
    FormFixture f({"abc.zemt"}, kept);
    f.form.OnCreate();
    f.launcher.waitsUntilEnd = 1000;  // ends only when stopped
    f.launcher.reads = {"avrdude: writing flash\n"};
    testing::Trace trace;
    f.launcher.trace = &trace;
    std::vector<bool> closeAllowed;
    f.pump.onPump = [&] {
        f.now += kSilenceLimit;  // each cycle without output is a silence
        closeAllowed.push_back(f.form.CloseQuery());
    };
    f.form.OnButton1Click();

    const auto start = std::find(f.memo.lines.begin(), f.memo.lines.end(), Say(Message::DoNotDisconnect));
    EXPECT_EQ(
        std::vector<Text>(start, f.memo.lines.end()),
        (std::vector<Text>{
            Say(Message::DoNotDisconnect), Say(Message::StartUpdating),
            Say(Message::ClosesAfterTheUpdate),  // before any output: held
            ReadingSettingsLine(), SilenceLine(kSilenceLimit), Say(Message::CloseAgain), "Firmware update: Faild!",
            "avrdude printed nothing for 90 s and was stopped.",  // three silent cycles
            "Unplug the programmer, plug it in again, and run the update again.", Say(Message::StayedOpen)}));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "end asked"), 1);
    EXPECT_TRUE(std::none_of(closeAllowed.begin(), closeAllowed.end(), [](bool allowed) { return allowed; }));
    EXPECT_EQ(f.window.closes, 0);
    EXPECT_TRUE(f.bar.failed);
    EXPECT_EQ(f.indicator.calls.back().rfind("failed at", 0), 0u);
    ASSERT_EQ(kept.records.size(), 2u);  // the settings' read, then the flash
    EXPECT_EQ(kept.records[1].outcome, "stopped by the user after 90 s without output, ended by signal 15");
    EXPECT_TRUE(f.form.CloseQuery());  // the next close, with no run, closes
}

// While avrdude prints, no close stops it, however many come, and a signal
// only closes the window after the run.
TEST(TForm1, WhileAvrdudePrintsNoCloseOrSignalStopsIt) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    testing::Trace trace;
    f.launcher.trace = &trace;
    testing::ScriptReads(f.launcher, {"a\n", "b\n", "c\n", "avrdude: 20480 bytes of flash verified\n"});
    f.pump.onPump = [&] {
        f.now += kSilenceLimit;  // each cycle as long as a silence, but each one has output
        f.form.EndRequested();
        f.form.CloseQuery();
        f.form.CloseQuery();
    };
    f.form.OnButton1Click();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "end asked"), 0);
    EXPECT_EQ(std::count(f.memo.lines.begin(), f.memo.lines.end(), Say(Message::CloseAgain)), 0);
    EXPECT_EQ(f.memo.lines.back(), "Done!");
    EXPECT_EQ(f.window.closes, 1);
}

// The next run starts with the bar in its normal colour, and a good file is
// read once, whole, before avrdude starts.
TEST(TForm1, AFailureColoursTheBarUntilTheNextRun) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.folder.contents["abc.zemt"] = "<html>Not found</html>\n";
    f.form.OnButton1Click();
    EXPECT_TRUE(f.bar.failed);
    f.folder.contents.erase("abc.zemt");
    bool failedDuringRun = true;
    f.pump.onPump = [&] { failedDuringRun = f.bar.failed; };
    f.form.OnButton1Click();
    EXPECT_FALSE(failedDuringRun);
    EXPECT_EQ(f.memo.lines.back(), "Done!");
    EXPECT_FALSE(f.bar.failed);
    EXPECT_EQ(f.launcher.FlashRuns().size(), 1u);  // the refused file reached no avrdude
    EXPECT_EQ(f.folder.reads, 2);
}

// While the button is off, the window itself holds the keyboard, and the
// button takes it back at the end; a focus the user put elsewhere stays there.
TEST(TForm1, TheKeyboardStaysWithTheButtonThroughARun) {
    using Focus = testing::FakeButton::Focus;
    const struct {
        Focus atClick;
        bool userMovesIt;
        Focus midRun, atEnd;
    } cases[] = {
        {Focus::Button, false, Focus::Window, Focus::Button},
        {Focus::Button, true, Focus::Elsewhere, Focus::Elsewhere},
        {Focus::Elsewhere, false, Focus::Elsewhere, Focus::Elsewhere},  // a press that gave it no focus
    };
    for (const auto& c : cases) {
        FormFixture f({"abc.zemt"});
        f.form.OnCreate();
        f.button.focus = c.atClick;
        std::vector<Focus> midRun;
        f.pump.onPump = [&] {
            if (c.userMovesIt) f.button.focus = Focus::Elsewhere;
            midRun.push_back(f.button.focus);
        };
        f.form.OnButton1Click();
        ASSERT_FALSE(midRun.empty());
        EXPECT_EQ(midRun.front(), c.midRun);
        EXPECT_EQ(f.button.focus, c.atEnd);
        EXPECT_EQ(f.memo.lines.back(), "Done!");
    }
}

TEST(TForm1, DuringARunTheButtonIsOffAClickIsRefusedAndACloseWaits) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.launcher.waitsUntilEnd = 3;
    std::vector<bool> enabledDuringRun;
    std::vector<bool> closeAllowed;
    f.pump.onPump = [&] {
        enabledDuringRun.push_back(f.button.enabled);
        f.form.OnButton1Click();  // a click that reaches the handler anyway
        closeAllowed.push_back(f.form.CloseQuery());
        EXPECT_EQ(f.window.closes, 0);
    };
    f.form.OnButton1Click();
    // One pump per cycle (two for the settings' read, three for the flash),
    // and a last one before the button comes back.
    EXPECT_EQ(enabledDuringRun, std::vector<bool>(6, false));
    EXPECT_EQ(closeAllowed, std::vector<bool>(6, false));
    EXPECT_EQ(f.launcher.started.size(), 2u);  // the settings' read, then the flash
    EXPECT_TRUE(f.button.enabled);
    EXPECT_EQ(f.window.closes, 1);  // the close noted during the run, done after it
    EXPECT_TRUE(f.form.CloseQuery());
}

// The taskbar or dock follows the bar through real output of each version,
// and ends with the verdict: cleared after "Done!", failed where the bar
// stopped after "Faild!".
TEST(TForm1, TheTaskbarFollowsTheBarAndEndsWithTheVerdict) {
    const struct {
        const char* fixture;
        bool done;
    } runs[] = {{"6.3-ok", true},      {"7.1-ok", true},      {"8.2-ok", true},         {"6.3-nodevice", false},
                {"7.1-unplug", false}, {"8.2-unplug", false}, {"8.2-verifyfail", false}};
    for (const auto& run : runs) {
        for (const size_t piece : {size_t{7}, size_t{100000}}) {
            const std::string name = std::string(run.fixture) + " in pieces of " + std::to_string(piece);
            FormFixture f({"abc.zemt"});
            f.form.OnCreate();
            const Text output = testing::ReadAll(std::string(ZEMT_FIXTURE_DIR) + "/" + run.fixture + ".txt");
            std::deque<std::string> pieces;
            for (size_t at = 0; at < output.size(); at += piece) pieces.push_back(output.substr(at, piece));
            testing::ScriptReads(f.launcher, pieces, {ExitStatus::Kind::Exited, run.done ? 0 : 1});
            f.form.OnButton1Click();

            const auto& calls = f.indicator.calls;
            ASSERT_GE(calls.size(), 2u) << name;
            EXPECT_EQ(calls.front(), "started") << name;
            EXPECT_EQ(f.indicator.movesOffTheBar, 0) << name;
            // Told each value once: a pass that leaves the bar where it stands tells nothing.
            EXPECT_EQ(std::adjacent_find(calls.begin(), calls.end()), calls.end()) << name;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "started"), 1) << name;
            if (run.done) {
                EXPECT_EQ(calls.back(), "done") << name;
                EXPECT_EQ(calls[calls.size() - 2], "100") << name;
            } else {
                EXPECT_EQ(calls.back(), "failed at " + std::to_string(f.bar.position)) << name;
                EXPECT_EQ(std::count(calls.begin(), calls.end(), "done"), 0) << name;
            }
            // Output that comes bit by bit moves it all the way: writing, then reading back.
            if (run.done && piece < 100) {
                EXPECT_GT(calls.size(), 10u) << name;
            }
        }
    }
}

// Refused files and errors of the updater end as failures there too; a
// taskbar or dock that is not there changes nothing.
TEST(TForm1, TheTaskbarShowsRefusalsAndErrorsAsFailures) {
    FormFixture refused({"abc.zemt"});
    refused.form.OnCreate();
    refused.folder.contents["abc.zemt"] = "<html>Not found</html>\n";
    refused.form.OnButton1Click();
    EXPECT_EQ(refused.indicator.calls, std::vector<Text>{"failed at 0"});

    FormFixture error({"abc.zemt"});
    error.form.OnCreate();
    error.launcher.throwOnRead = 0;
    error.form.OnButton1Click();
    EXPECT_EQ(error.indicator.calls, (std::vector<Text>{"started", "5", "failed at 5"}));  // after the settings' read
    EXPECT_EQ(error.errors.shown.size(), 1u);
}

// Only a run that ends behind another window asks for attention, once,
// after the run.
TEST(TForm1, ARunThatEndsInTheBackgroundAsksForAttention) {
    for (const bool active : {true, false}) {
        for (const int exitCode : {0, 1}) {
            FormFixture f({"abc.zemt"});
            f.form.OnCreate();
            f.launcher.status = {ExitStatus::Kind::Exited, exitCode};
            f.launcher.waitsUntilEnd = 3;
            f.pump.onPump = [&] { f.window.active = active; };  // the user switched away mid-run, or not
            f.form.OnButton1Click();
            EXPECT_EQ(f.window.attentionWhileRunning, active ? std::vector<bool>{} : std::vector<bool>{false})
                << "active " << active << ", exit " << exitCode;
        }
    }
}

TEST(TForm1, AnErrorInAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
    class ThrowingList : public testing::FakeFirmwareList {
    protected:
        void AddItem(const Text&) override {
            if (!Entries().empty()) throw std::runtime_error("Out of list space");
        }
    };
    BasicFormFixture<ThrowingList> f({"a.zemt", "b.zemt"});
    f.form.OnCreate();
    EXPECT_EQ(f.errors.shown, std::vector<Text>{"zemt3project1|Out of list space."});
    EXPECT_EQ(f.list.Entries().size(), 1u);
    EXPECT_EQ(f.list.selected, -1);
    EXPECT_EQ(f.edit5.text, "Edit5");
    f.list.selected = 0;  // the window still works
    f.form.OnComboBox1Change();
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines.back(), "Done!");
}

TEST(TForm1, AnErrorMidRunLetsTheFlashFinishThenShowsTheErrorBox) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    testing::Trace trace;
    f.launcher.trace = &trace;
    f.launcher.waitsUntilEnd = 4;
    f.launcher.throwOnRead = 1;  // in the second cycle
    f.form.OnButton1Click();
    // Waited for to its end, never left running: four waits (after the two
    // of the settings' read), then its handles close.
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const Text& step) { return step.starts_with("wait "); }), 6);
    EXPECT_EQ(trace.back(), "close");
    EXPECT_EQ(f.errors.shown, std::vector<Text>{"zemt3project1|Out of memory."});
    EXPECT_TRUE(f.button.enabled);
    EXPECT_EQ(f.window.running, (std::vector<bool>{true, false}));
}

// Each click's record names the file with its full path, size and SHA-256,
// holds the status lines the window showed for it, and how the run ended:
// after a success, a failure, a start that failed, an error mid-run and a
// damaged file alike.
TEST(TForm1, EachRunsRecordTellsTheWholeStory) {
    const Text damaged = ":0400000001020304F3\n:00000001FF\n";
    const struct {
        const char* name;
        std::function<void(FormFixture&)> arrange;
        Text outcome;  // of the click's last run
        Text image;
        size_t runs;  // the settings' read is a run of its own
    } cases[] = {
        {"success", [](FormFixture&) {}, "exit status 0", testing::kGoodImage, 2},
        {"failure",
         [](FormFixture& f) {
             f.launcher.status = {ExitStatus::Kind::Exited, 1};
         },
         "exit status 1", testing::kGoodImage, 2},
        {"not started", [](FormFixture& f) { f.launcher.startFailure = "No such file or directory"; },
         "not started: No such file or directory", testing::kGoodImage, 1},
        {"error mid-run",
         [](FormFixture& f) {
             f.launcher.waitsUntilEnd = 3;
             f.launcher.throwOnRead = 1;
         },
         "ended by an error of the updater: Out of memory", testing::kGoodImage, 2},
        {"damaged", [&](FormFixture& f) { f.folder.contents["abc.zemt"] = damaged; },
         "not started: The firmware file abc.zemt is damaged: line 1 has a wrong checksum.", damaged, 1},
    };
    for (const auto& c : cases) {
        KeptRuns runs;
        FormFixture f({"abc.zemt"}, runs);
        f.form.OnCreate();
        c.arrange(f);
        f.form.OnButton1Click();
        ASSERT_EQ(runs.records.size(), c.runs) << c.name;
        const RunRecord& record = runs.records.back();
        EXPECT_EQ(record.outcome, c.outcome) << c.name;
        EXPECT_EQ(record.firmware.path, "/home/riro/abc.zemt") << c.name;
        EXPECT_EQ(record.firmware.size, c.image.size()) << c.name;
        EXPECT_EQ(record.firmware.sha256, Sha256Hex(c.image)) << c.name;
        EXPECT_EQ(record.statusLines, f.memo.lines) << c.name;  // the lines of this click, all of them
        EXPECT_GE(record.ended, record.started) << c.name;
        Text outputs;  // each run's own bytes, and all of them
        for (const RunRecord& run : runs.records) outputs += testing::OutputText(run.output);
        EXPECT_EQ(outputs, testing::AllBytes(f.rawLog)) << c.name;
    }
}

// The programmer's state is said after the list at start, again when it
// changes, also during a run (where nothing is opened), and read whole after
// the run. A click is never refused on its word; its next step after
// avrdude found no programmer is the watch's, and the run's record keeps
// the state at the click.
TEST(TForm1, SaysTheProgrammersStateAsItChanges) {
    const Text noDriver =
        "The USBasp programmer is connected, but it has no driver that avrdude can use: give it the WinUSB driver "
        "(README-windows.txt tells how).";
    const Text notConnected =
        "The USBasp programmer is not connected: connect it to this computer, then click Update ZEMT Riro.";
    KeptRuns runs;
    FormFixture f({"abc.zemt"}, runs);
    f.usb.available = true;
    f.usb.devices = {testing::OpenedUsbasp(UsbDevice::Opening::NoDriver)};
    f.form.OnCreate();
    EXPECT_EQ(f.memo.lines, std::vector<Text>{noDriver});
    f.form.OnProgrammerChange();  // an event that changed nothing: no line
    EXPECT_EQ(f.memo.lines, std::vector<Text>{noDriver});

    testing::ScriptReads(f.launcher,
                         {"avrdude: error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
                          "product='USBasp'\n"},
                         {ExitStatus::Kind::Exited, 1});
    f.pump.onPump = [&] {
        f.pump.onPump = nullptr;
        f.usb.devices = {};  // pulled out during the run
        f.form.OnProgrammerChange();
    };
    f.memo.lines.clear();
    f.usb.readsMayOpen.clear();
    f.form.OnButton1Click();
    ASSERT_EQ(f.launcher.started.size(), 2u);  // started whatever the watch said
    EXPECT_EQ(f.memo.lines, (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", notConnected,
                                               ReadingSettingsLine(), "Firmware update: Faild!",
                                               "avrdude: error: cannot find USB device with vid=0x16c0 pid=0x5dc "
                                               "vendor='www.fischl.de' product='USBasp'",
                                               notConnected}));
    // Read before the click, during the run without opening, and after it.
    EXPECT_EQ(f.usb.readsMayOpen, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(runs.records.size(), 2u);
    EXPECT_EQ(runs.records[0].programmer, noDriver);  // as the watch knew it at the click
}

TEST(TForm1, APressQueuedDuringTheRunStartsNoRunAfterIt) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.launcher.waitsUntilEnd = 3;
    int pumps = 0;
    bool pressWaiting = false;
    const auto deliverWaitingPress = [&] {
        if (!pressWaiting) return;
        pressWaiting = false;
        if (f.button.enabled) f.form.OnButton1Click();  // a disabled button takes no press
    };
    f.pump.onPump = [&] {
        deliverWaitingPress();
        if (++pumps == 3) pressWaiting = true;  // arrives during the run's last cycle
    };
    f.form.OnButton1Click();
    f.pump.onPump = nullptr;
    deliverWaitingPress();                     // what the main loop would do next
    EXPECT_EQ(f.launcher.started.size(), 2u);  // one update: its settings' read and its flash
    EXPECT_EQ(std::count(f.memo.lines.begin(), f.memo.lines.end(), "Start updating..."), 1);
}

TEST(ApplicationTitle, IsTheFileNameCutAtTheFirstDotInLowerCaseAfterTheFirst) {
    EXPECT_EQ(ApplicationTitle("/usr/bin/zemt3Project1"), "zemt3project1");
    EXPECT_EQ(ApplicationTitle("C:\\Tools\\ZEMT3Project1.exe"), "Zemt3project1");
    EXPECT_EQ(ApplicationTitle("my.tool.exe"), "my");
}

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorBoxText("Out of memory"), "Out of memory.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("Really!"), "Really!");  // '!' sorts before '.'
    EXPECT_EQ(ErrorBoxText("Size 0"), "Size 0.");
}

// Between two clicks the bar only moves on, also over a bar of avrdude's
// that starts again shorter; the next click starts it at 0.
TEST(TForm1, TheBarNeverGoesBackDuringAnUpdate) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    testing::ScriptReads(f.launcher, {"Writing | " + Text(20, '#') + "\n", "Writing | ##\n",
                                      "avrdude: 20480 bytes of flash verified\n"});
    std::vector<int> positions;
    f.pump.onPump = [&] { positions.push_back(f.bar.position); };
    f.form.OnButton1Click();
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
    EXPECT_NE(std::find(positions.begin(), positions.end(), 25), positions.end());  // 40 % of the write's share
    EXPECT_EQ(f.bar.position, 100);
    positions.clear();
    f.form.OnButton1Click();
    ASSERT_FALSE(positions.empty());
    EXPECT_LE(positions.front(), 5);  // the next click starts again
}

// While another updater on this computer updates, a click starts nothing:
// no file read, no folder made, no avrdude, the bar left as it was; it says
// why and what to do. Once that update is over, the next click goes.
TEST(TForm1, AClickWhileAnotherUpdateRunsStartsNothing) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.bar.position = 37;
    f.memo.lines.clear();
    f.claims.busy = true;
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines, std::vector<Text>{Say(Message::AnotherUpdate)});
    EXPECT_TRUE(f.launcher.started.empty());
    EXPECT_TRUE(f.handover.made.empty());
    EXPECT_EQ(f.bar.position, 37);
    EXPECT_FALSE(f.bar.failed);
    EXPECT_TRUE(f.button.enabled);
    f.claims.busy = false;
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines.back(), "Done!");
    EXPECT_EQ(f.claims.tries, 2);
}

// The computer is held awake from the first run of an update to its
// verdict, whatever the verdict; a file refused before any run holds
// nothing.
TEST(TForm1, TheComputerIsHeldAwakeFromTheFirstRunToTheVerdict) {
    const Text hold = "hold: " + Say(Message::KeptAwakeReason);
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    std::vector<bool> heldAtEachPump;
    f.pump.onPump = [&] { heldAtEachPump.push_back(f.awake.wentToSleep != nullptr); };
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines.back(), "Done!");
    EXPECT_EQ(f.awake.calls, (std::vector<Text>{hold, "let go"}));
    ASSERT_FALSE(heldAtEachPump.empty());
    // Held through both runs' cycles; let go before the last pass over the window's events.
    EXPECT_TRUE(std::all_of(heldAtEachPump.begin(), heldAtEachPump.end() - 1, [](bool held) { return held; }));

    f.awake.calls.clear();
    f.launcher.status = {ExitStatus::Kind::Exited, 1};
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines.at(f.memo.lines.size() - 3), "Firmware update: Faild!");
    EXPECT_EQ(f.awake.calls, (std::vector<Text>{hold, "let go"}));

    f.awake.calls.clear();
    f.folder.removed.insert("abc.zemt");
    f.form.OnButton1Click();
    EXPECT_TRUE(f.awake.calls.empty());
}

// The computer went to sleep mid-flash all the same: said at once, and the
// failure that the lost programmer brings says why and what to do.
TEST(TForm1, ASleepDuringTheUpdateIsSaidAndItsFailureSaysWhy) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.launcher.reads = {"avrdude: writing 20480 bytes flash ...\n",
                        "avrdude usbasp_transmit() error: No such device\n"};
    f.launcher.waitsUntilEnd = 3;
    f.launcher.status = {ExitStatus::Kind::Exited, 1};
    bool slept = false;
    f.pump.onPump = [&] {
        const bool flashing = f.launcher.started.size() == 2;
        if (flashing && !slept && f.awake.wentToSleep) {
            slept = true;
            f.awake.wentToSleep();
            f.awake.wentToSleep();  // a second word of it is said no more
        }
    };
    f.form.OnButton1Click();
    ASSERT_TRUE(slept);
    const auto& lines = f.memo.lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Say(Message::ComputerSlept)), 1);
    const std::vector<Text> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<Text>{"Firmware update: Faild!",
                                       "The computer went to sleep during the update: avrdude usbasp_transmit() "
                                       "error: No such device",
                                       Say(Message::ComputerSleptStep)}));
    // The next update starts afresh.
    f.pump.onPump = nullptr;
    f.launcher.reads = {"avrdude: 20480 bytes of flash verified\n"};
    f.launcher.waitsUntilEnd = 1;
    f.launcher.status = {ExitStatus::Kind::Exited, 0};
    f.form.OnButton1Click();
    EXPECT_EQ(f.memo.lines.back(), "Done!");
}

// ---- The device's settings

// Settings as a device keeps them: bytes at the start and a serial number at the end.
std::string SettingsOf(uint8_t seed, size_t count = 200) {
    std::string eeprom(kEepromBytes, '\xFF');
    for (size_t k = 0; k < count; ++k) eeprom[k] = static_cast<char>((k * 31 + seed) & 0x7F);
    eeprom.replace(0xFF0, 4, "ZR-" + std::string(1, static_cast<char>('0' + seed % 10)));
    return eeprom;
}
EepromBytes BytesOf(const std::string& eeprom) { return EepromBytes(eeprom.begin(), eeprom.end()); }

const Text kFlashVerified = "avrdude: 20480 bytes of flash verified\n";
// The rest of a flash run that keeps settings: they are checked, the fuse
// is checked as set, then put back and verified.
const Text kSettingsKept =
    "avrdude: 204 bytes of eeprom verified\navrdude: 1 byte of hfuse verified\navrdude: 1 byte of hfuse verified\n";
const Text kSettingsStayLine =
    "The device's settings (204 bytes) stay in it: its EESAVE fuse is set before the erase, and put back as it was "
    "after the firmware.";

// What the read finds decides the update: settings to keep get EESAVE set
// in a run of its own (only bit 3 of the fuse as read changes), then the
// flash run checks them against the bytes read and puts the fuse back, with
// a copy kept for support. A chip that keeps them, a locked one and a blank
// one get the flash run alone, each said.
TEST(TForm1, TheSettingsReadDecidesTheUpdatesRuns) {
    const std::string settings = SettingsOf(3);
    const Text copyLine = "A copy of them is kept in /home/riro/.local/state/settings-1.hex.";
    struct Case {
        const char* name;
        std::string highFuse, lock, eeprom;
        std::vector<Text> linesBeforeTheFlash;  // after the read's stage line
        std::optional<FuseChange> eesave;       // the fuse run's change
    } cases[] = {
        {"settings to keep, as boards ship",
         "\xD8",
         "\xFF",
         settings,
         {kSettingsStayLine, copyLine, Say(Message::SettingEesave)},
         FuseChange{0xD8, 0xD0}},
        {"settings to keep, the part's default fuse",
         "\x99",
         "\xFE",
         settings,
         {kSettingsStayLine, copyLine, Say(Message::SettingEesave)},
         FuseChange{0x99, 0x91}},
        {"EESAVE programmed", "\xD0", "\xFF", settings, {Say(Message::ChipKeepsSettings)}, std::nullopt},
        {"locked", "\xD8", "\xFC", std::string(kEepromBytes, '\0'), {Say(Message::LockedSettings)}, std::nullopt},
        {"blank", "\xD8", "\xFF", std::string(kEepromBytes, '\xFF'), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        KeptRuns kept;
        FormFixture f({"abc.zemt"}, kept);
        f.form.OnCreate();
        f.handover.readings = {{"hfuse.bin", c.highFuse}, {"lock.bin", c.lock}, {"eeprom.bin", c.eeprom}};
        f.launcher.reads = {kFlashVerified + (c.eesave ? kSettingsKept : Text())};
        f.form.OnButton1Click();

        std::vector<std::vector<Text>> runs = {ReadFirstCommand(kSettingsMemories)};
        if (c.eesave) runs.push_back(FuseCommand(*c.eesave));
        runs.push_back(UpdateCommand(
            "abc.zemt",
            c.eesave ? AfterTheFlash{.verifySettings = true, .fuseBack = FuseChange{c.eesave->to, c.eesave->from}}
                     : AfterTheFlash{}));
        EXPECT_EQ(f.launcher.started, runs) << c.name;
        for (const Text& folder : f.launcher.startedIn) EXPECT_EQ(folder, f.launcher.startedIn[0]) << c.name;
        std::vector<Text> expected = {Say(Message::DoNotDisconnect), Say(Message::StartUpdating),
                                      ReadingSettingsLine()};
        expected.insert(expected.end(), c.linesBeforeTheFlash.begin(), c.linesBeforeTheFlash.end());
        if (c.eesave) expected.push_back(Say(Message::PuttingTheFuseBack));
        expected.push_back("Done!");
        EXPECT_EQ(f.memo.lines, expected) << c.name;
        const auto& put = f.handover.made.at(0).put;
        EXPECT_EQ(put.count("settings.hex"), c.eesave ? 1u : 0u) << c.name;
        if (c.eesave) {
            EXPECT_EQ(put.at("settings.hex"), SettingsHexForm(BytesOf(c.eeprom))) << c.name;
            EXPECT_EQ(kept.settings, std::vector<Text>{put.at("settings.hex")}) << c.name;
            EXPECT_EQ(kept.records.back().settingsCopy, "/home/riro/.local/state/settings-1.hex (Intel HEX, SHA-256 " +
                                                            Sha256Hex(put.at("settings.hex")) + ")")
                << c.name;
        } else {
            EXPECT_TRUE(kept.settings.empty()) << c.name;
        }
    }
}

// A fuse run that fails, at its check of the value read or at its write,
// stops the update before the flash run's erase.
TEST(TForm1, AFuseRunThatFailsStopsBeforeTheErase) {
    const Text mismatch = "avrdude do_op() error: verification mismatch\n";
    const struct {
        const char* name;
        std::string output;
        Text nextStep;
    } cases[] = {
        {"the fuse not as read", mismatch, Say(Message::FuseNotAsRead)},
        {"the write not taken", "avrdude: 1 byte of hfuse verified\n" + mismatch,
         NextStep(FailureCause::Unknown, HostSystem::Posix)},
    };
    for (const auto& c : cases) {
        FormFixture f({"abc.zemt"});
        f.form.OnCreate();
        f.handover.readings["eeprom.bin"] = SettingsOf(2);
        f.launcher.fuseReads = {c.output};
        f.launcher.fuseStatus = {ExitStatus::Kind::Exited, 1};
        f.form.OnButton1Click();
        EXPECT_TRUE(f.launcher.FlashRuns().empty()) << c.name;
        const std::vector<Text> tail(f.memo.lines.end() - 5, f.memo.lines.end());
        EXPECT_EQ(tail, (std::vector<Text>{Say(Message::SettingEesave), "Firmware update: Faild!",
                                           "avrdude do_op() error: verification mismatch", c.nextStep,
                                           Say(Message::NothingWritten)}))
            << c.name;
    }
}

// An update that fails after the fuse run leaves EESAVE programmed: the
// failure says that the settings are safe, and the next update in the
// window, finding the fuse as it left it, keeps them with no fuse run and
// puts the fuse back. A fuse that reads otherwise is another's, left as
// found; after "Done!" nothing is owed.
TEST(TForm1, AFailedUpdateLeavesEesaveSetAndTheNextPutsItBack) {
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    const auto update = [&](const char* highFuse, const Text& flashOutput, int exit) {
        f.handover.readings = {{"hfuse.bin", highFuse}, {"lock.bin", "\xFF"}, {"eeprom.bin", SettingsOf(3)}};
        f.launcher.reads = {flashOutput};
        f.launcher.status = {ExitStatus::Kind::Exited, exit};
        f.launcher.started.clear();
        f.memo.lines.clear();
        f.form.OnButton1Click();
        return f.memo.lines;
    };
    const Text lost = "avrdude usbasp_transmit() error: No such device\n";
    EXPECT_EQ(update("\xD8", lost, 1).back(), Say(Message::SettingsSafe));
    ASSERT_EQ(f.launcher.started.size(), 3u);

    const Text stillSet =
        "The device keeps its settings through the update: its EESAVE fuse is still set by the update that failed, "
        "and is put back as it was after the firmware.";
    const AfterTheFlash putBack{.verifySettings = true, .fuseBack = FuseChange{0xD0, 0xD8}};
    // Failed again: still owed, and said so.
    EXPECT_EQ(update("\xD0", lost, 1).back(), Say(Message::SettingsSafe));
    EXPECT_EQ(update("\xD0", kFlashVerified + kSettingsKept, 0),
              (std::vector<Text>{Say(Message::DoNotDisconnect), Say(Message::StartUpdating), ReadingSettingsLine(),
                                 stillSet, Say(Message::PuttingTheFuseBack), "Done!"}));
    EXPECT_EQ(f.launcher.started, (std::vector<std::vector<Text>>{ReadFirstCommand(kSettingsMemories),
                                                                  UpdateCommand("abc.zemt", putBack)}));
    // Put back: a device that reads programmed now is the owner's choice.
    EXPECT_EQ(update("\xD0", kFlashVerified, 0).at(3), Say(Message::ChipKeepsSettings));
    EXPECT_EQ(f.launcher.started.back(), UpdateCommand("abc.zemt", {}));

    // A failure, then a fuse that reads otherwise than it was left: as found.
    update("\xD8", lost, 1);
    EXPECT_EQ(update("\xC0", kFlashVerified, 0).at(3), Say(Message::ChipKeepsSettings));
    EXPECT_EQ(f.launcher.started.back(), UpdateCommand("abc.zemt", {}));
    EXPECT_EQ(update("\xD0", kFlashVerified, 0).at(3), Say(Message::ChipKeepsSettings));
}

// Nothing is written unless the read succeeded and what it read makes
// sense: the flash run never starts, and the failure says so.
TEST(TForm1, AFailedOrUnreadableSettingsReadWritesNothing) {
    const Text nothingWritten = "Nothing was written: the device still holds its old firmware.";
    {
        FormFixture f({"abc.zemt"});
        f.form.OnCreate();
        f.launcher.settingsReads = {
            "avrdude: reading eeprom memory:\nReading | ######\n"
            "avrdude usbasp_transmit() error: No such device\n"};
        f.launcher.settingsReadStatus = {ExitStatus::Kind::Exited, 1};
        f.form.OnButton1Click();
        EXPECT_TRUE(f.launcher.FlashRuns().empty());
        EXPECT_EQ(f.memo.lines.back(), nothingWritten);
        EXPECT_TRUE(f.bar.failed);
    }
    const struct {
        const char* name;
        std::map<Text, std::string> readings;
        Text reason;
    } unreadable[] = {
        {"no EEPROM file",
         {{"hfuse.bin", "\xD8"}, {"lock.bin", "\xFF"}},
         "The updater could not read what avrdude read of the device: avrdude left no reading of the EEPROM."},
        {"a fuse file too long",
         {{"hfuse.bin", "\xD8\xD8"}, {"lock.bin", "\xFF"}, {"eeprom.bin", std::string(kEepromBytes, '\xFF')}},
         "The updater could not read what avrdude read of the device: avrdude's reading of the high fuse holds 2 "
         "bytes, not 1."},
        {"an EEPROM file too long",
         {{"hfuse.bin", "\xD8"}, {"lock.bin", "\xFF"}, {"eeprom.bin", std::string(kEepromBytes + 9, '\x01')}},
         "The updater could not read what avrdude read of the device: avrdude's reading of the EEPROM holds 4097 "
         "bytes, more than the 4096 it has."},
    };
    for (const auto& c : unreadable) {
        FormFixture f({"abc.zemt"});
        f.form.OnCreate();
        f.handover.readings = c.readings;
        f.form.OnButton1Click();
        EXPECT_TRUE(f.launcher.FlashRuns().empty()) << c.name;
        const std::vector<Text> tail(f.memo.lines.end() - 4, f.memo.lines.end());
        EXPECT_EQ(tail, (std::vector<Text>{"Firmware update: Faild!", c.reason,
                                           NextStep(FailureCause::Unknown, HostSystem::Posix), nothingWritten}))
            << c.name;
    }
    FormFixture f({"abc.zemt"});
    f.form.OnCreate();
    f.handover.readings["eeprom.bin"] = SettingsOf(1);
    f.handover.putFailure = {HandoverFailure::Kind::DiskFull, "the file settings.hex cannot be written (No space)"};
    f.form.OnButton1Click();
    EXPECT_TRUE(f.launcher.FlashRuns().empty());
    EXPECT_EQ(f.memo.lines.back(), HandoverFailedStep(HandoverFailure::Kind::DiskFull, HostSystem::Posix));
}

}  // namespace
}  // namespace zemt

namespace zemt {
namespace {

// avrdude in a folder whose name Windows cannot hand to it: said at start,
// before any click, with the folder named; a click then fails before
// anything is written, and its next step is another folder, never a retry.
TEST(TForm1, AnAvrdudeFolderWindowsCannotSpellIsSaidAtStartAndAtTheClick) {
    const Text folder = "C:\\Users\\\xD0\x9F\xD1\x91\xD1\x82\xD1\x80\\AppData\\Local\\Programs\\ZEMT\\avrdude";
    const Text cannotRun =
        "avrdude cannot run from its folder " + folder + ": Windows cannot hand it the letters of that folder's name.";
    const Text elsewhere =
        "Install or unpack the updater into a folder whose path has only plain Latin letters, digits and blanks "
        "(such as C:\\ZEMT Riro), then start it from there.";
    KeptRuns runs;
    FormFixture f({"abc.zemt"}, runs);
    f.launcher.unreachableFolder = folder;
    f.form.OnCreate();
    EXPECT_EQ(f.memo.lines, (std::vector<Text>{cannotRun, elsewhere}));
    f.memo.lines.clear();
    f.form.OnButton1Click();
    EXPECT_EQ(
        f.memo.lines,
        (std::vector<Text>{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", "Firmware update: Faild!",
                           cannotRun, "Nothing was written: the device still holds its old firmware. " + elsewhere}));
    EXPECT_EQ(f.launcher.started.size(), 1u);  // the settings' read, which never started
    EXPECT_TRUE(f.bar.failed);
    ASSERT_EQ(runs.records.size(), 1u);
    EXPECT_NE(runs.records[0].outcome.find("Windows cannot hand it the letters"), Text::npos)
        << runs.records[0].outcome;
}

}  // namespace
}  // namespace zemt
