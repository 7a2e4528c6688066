// Real avrdude output of every version, cut into chunks in several ways,
// through the run loop: what a line says counts, never how the bytes arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

#include "test_support.h"
#include "run_window.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;
using Chunks = std::deque<std::string>;

// The check here is EXPECT, not ASSERT, because ASSERT can stand only in a function that returns
// void. A missing or empty fixture therefore marks the test as failed and names the file, but the
// caller still goes on with an empty text.
Text ReadFixture(const std::string& name) {
    const Text text = testing::ReadAll(std::string(ZEMT_FIXTURE_DIR) + "/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

// The last chunk may be shorter, since substr stops at the end of the text: 5 bytes cut by 2 give
// chunks of 2, 2 and 1. An empty text gives no chunks. The size must not be 0, or the loop would
// never move on.
Chunks CutEvery(const Text& text, size_t size) {
    Chunks chunks;
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

// The fixed seed makes the cuts repeat from run to run with the same standard library. Another
// library may turn the same seed into other lengths, so no expectation may depend on where these
// cuts fall.
Chunks CutAtRandom(const Text& text, unsigned seed) {
    std::mt19937 random(seed);
    Chunks chunks;
    for (size_t at = 0; at < text.size();) {
        // A length of at least 1 keeps the loop moving, and the last one may reach past the end,
        // where substr takes what is left.
        const size_t length = std::uniform_int_distribution<size_t>(1, 300)(random);
        chunks.push_back(text.substr(at, length));
        at += length;
    }
    return chunks;
}

// The reads a real pipe gave at real hardware's pace: one per timing line.
Chunks CutAsTimed(const Text& text, const std::string& timingFixture) {
    // Each timing line holds a time and the total of bytes read so far. Only the total decides a
    // cut; the time is read past and nothing here waits for it.
    std::istringstream timing(ReadFixture(timingFixture));
    Chunks chunks;
    double seconds = 0;
    size_t total = 0, done = 0;
    while (timing >> seconds >> total) {
        // The timing may belong to another recording than the text, as when 6.3-ok is cut by
        // 6.3-slow, so a total may lie past the end. With totals 10, 10 and 25 over a text of 20
        // bytes, the chunks are bytes 0 to 9 and 10 to 19; the repeated total adds none.
        total = std::min(total, text.size());
        if (total > done) chunks.push_back(text.substr(done, total - done));
        done = std::max(done, total);
    }
    // When the timing ends before the text does, the rest comes as one last chunk, so no byte of
    // the fixture is lost whatever recording is used.
    if (done < text.size()) chunks.push_back(text.substr(done));
    return chunks;
}

struct Cut {
    std::string name;
    // The second argument is a recording's name without its ending. Cuts that need no timing
    // ignore it, which lets the tests call all of them alike.
    std::function<Chunks(const Text&, const std::string& timing)> apply;
};

// These run from the smallest reads to a single one. Byte by byte splits every line and every pair
// of line-end characters, while whole brings many lines and both stages in one read. A new entry
// here is applied by each test that loops over the table.
const Cut kCuts[] = {
    {"byte by byte", [](const Text& t, const std::string&) { return CutEvery(t, 1); }},
    {"with its timing", [](const Text& t, const std::string& v) { return CutAsTimed(t, v + ".timing"); }},
    {"whole", [](const Text& t, const std::string&) { return Chunks{t}; }},
    {"2400 at a time", [](const Text& t, const std::string&) { return CutEvery(t, kChunkCapacity); }},
    {"random 1", [](const Text& t, const std::string&) { return CutAtRandom(t, 1); }},
    {"random 2", [](const Text& t, const std::string&) { return CutAtRandom(t, 2); }},
    {"random 3", [](const Text& t, const std::string&) { return CutAtRandom(t, 3); }},
};

struct Outcome {
    Lines status;
    int bar;
    bool barFailed;
};

// The host decides the advice, not how the output is read: the same "cannot find" line leads to
// kNotFound on Posix and to kNotFoundOnWindows on Windows. A fixture recorded on Windows must
// therefore have "windows" in its name.
HostSystem HostOf(const std::string& fixture) {
    return fixture.find("windows") != std::string::npos ? HostSystem::Windows : HostSystem::Posix;
}

// The exit code was recorded beside the output, in a file with the same name and the ending .exit.
// It must start with a number, since std::stoi throws on anything else.
ExitStatus EndOf(const std::string& fixture) {
    return {ExitStatus::Kind::Exited, std::stoi(ReadFixture(fixture + ".exit"))};
}

// What a recorded run was for, by its name.
// The flash run of an update that keeps settings: EESAVE (D0) was set for it.
const RunPurpose kKeepingFlash = RunPurpose::Flash({.verifySettings = true, .fuseBack = FuseChange{0xD0, 0xD8}});

RunPurpose PurposeOf(const std::string& fixture) {
    if (fixture.find("settings-read") != std::string::npos) return RunPurpose::ReadFirst();
    if (fixture.find("settings-fuse") != std::string::npos) return RunPurpose::FuseWrite();
    if (fixture.find("settings-flash") != std::string::npos) return kKeepingFlash;
    return RunPurpose::Flash({});
}

Outcome RunChunks(const std::string& fixture, Chunks chunks) {
    testing::RunWindow window;
    testing::FakeLauncher launcher;
    testing::ScriptReads(launcher, std::move(chunks), EndOf(fixture));
    window.Capture(launcher, {"avrdude"}, {}, NoSupportLog(), HostOf(fixture), {}, PurposeOf(fixture));
    return {window.status.lines, window.bar.position, window.bar.failed};
}

// A row that leaves out the last value expects a full bar. That holds for successes and also for
// verification failures, where the bar has filled before the mismatch is told.
struct Expected {
    std::string fixture;
    std::string timing;  // the recording whose .timing replays it
    Lines status;        // what the run adds to the status log, whatever the cut
    int bar = 100;       // where the bar ends
};

const Lines kSuccess = {"Writing firmware (20480 bytes):", "Verifying ...", "Done!"};
const Text kWriting = "Writing firmware (20480 bytes):";
const Text kVerifying = "Verifying ...";
const Text kReadingSettings = "Reading the device's settings (4096 bytes):";
const Text kNoUsbBasp63 =
    "avrdude: error: could not find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' product='USBasp'";
const Text kNoUsbBasp71 =
    "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
    "product='USBasp'";
const Text kNoUsbBasp82 =
    "Error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' product='USBasp'";
const Text kNotFound = "The USBasp programmer was not found: check that it is plugged in.";
const Text kNotFoundOnWindows =
    "The USBasp programmer was not found: check that it is plugged in and that it has the WinUSB driver "
    "(README-windows.txt tells how).";
const Text kReadBackWrong =
    "The firmware did not read back as written: run the update again, and do not use the device until it says "
    "\"Done!\".";
const Text kConnectionLost =
    "The connection to the programmer was lost: plug the programmer in again and run the update again. The device "
    "will not start until an update says \"Done!\".";
const Text kVerifyingSettings = "Verifying the device's settings ...";
const Text kPuttingTheFuseBack = "Putting the device's EESAVE fuse back as it was ...";
const Text kNothingWritten = "Nothing was written: the device still holds its old firmware.";
const Text kVerificationMismatch = "avrdude do_op() error: verification mismatch";
const Text kFuseNotAsRead =
    "The device's fuse is no longer as this update read it: check that the ZEMT Riro is connected firmly, then run "
    "the update again.";
const Text kAfterTheFlash =
    "Plug the programmer in again if it is out, and run the update again in this window: it checks the settings and "
    "puts the fuse back.";
const Text kRetry =
    "Run the update again. If it fails again, send the newest support log to support (the README tells where it "
    "is).";

// The status lines before the verdict, then "Faild!", the reason and the next step.
Lines Failure(Lines stages, const Text& reason, const Text& nextStep) {
    // The list is taken by value, so the caller's stages stay as they were. With no stages the
    // result is three lines; with kWriting and kVerifying it is five. The comparison is exact, so
    // the spelling "Faild!" must match what the window shows.
    stages.insert(stages.end(), {"Firmware update: Faild!", reason, nextStep});
    return stages;
}
// A pull-out: said as soon as avrdude names it, then the verdict at its end.
const Text kLostAtOnce = "The connection to the programmer was lost. avrdude is ending its run; wait for its verdict.";
Lines Lost(Lines stages, const Text& reason) {
    // This line must go in before Failure appends the verdict, because it appears while avrdude is
    // still running. Lost({kWriting}, reason) gives the writing line, this one, "Firmware update:
    // Faild!", the reason and kConnectionLost.
    stages.push_back(kLostAtOnce);
    return Failure(std::move(stages), reason, kConnectionLost);
}

const Expected kFixtures[] = {
    {"6.3-ok", "6.3-slow", kSuccess},
    {"6.3-slow", "6.3-slow", kSuccess},
    {"6.3-windows-ok", "6.3-slow", kSuccess},
    {"7.1-ok", "7.1-slow", kSuccess},
    {"7.1-slow", "7.1-slow", kSuccess},
    {"8.2-ok", "8.2-slow", kSuccess},
    {"8.2-slow", "8.2-slow", kSuccess},
    {"6.3-nodevice", "6.3-slow", Failure({}, kNoUsbBasp63, kNotFound), 0},
    {"6.3-windows-nodevice", "6.3-slow", Failure({}, kNoUsbBasp63, kNotFoundOnWindows), 0},
    {"7.1-nodevice", "7.1-slow", Failure({}, kNoUsbBasp71, kNotFound), 0},
    {"7.1-verifyfail", "7.1-slow",
     Failure({kWriting, kVerifying}, "avrdude do_op() error: verification mismatch", kReadBackWrong)},
    {"8.2-nodevice", "8.2-slow", Failure({}, kNoUsbBasp82, kNotFound), 0},
    {"8.2-verifyfail", "8.2-slow",
     Failure({kWriting, kVerifying}, "Error: flash verification mismatch", kReadBackWrong)},
    {"7.1-windows-ok", "7.1-windows-ok", kSuccess},
    {"7.1-windows-nodevice", "7.1-windows-nodevice", Failure({}, kNoUsbBasp71, kNotFoundOnWindows), 0},
    {"7.1-windows-verifyfail", "7.1-windows-verifyfail",
     Failure({kWriting, kVerifying}, "avrdude do_op() error: verification mismatch", kReadBackWrong)},
    // Pulled out after 30 of 80 pages: the bar stays where the write stopped
    // (36 % of its share, 5 to 55), and 7.1's read-back after it is no verification.
    {"7.1-unplug", "7.1-slow", Lost({kWriting}, "avrdude usbasp_transmit() error: No such device"), 23},
    {"8.2-unplug", "8.2-slow", Lost({kWriting}, "OS error: No such device or address"), 23},
    // 6.3 glues its error onto the bar: read whole or mark by mark, the write began and stopped at 36 %.
    {"6.3-unplug", "6.3-slow", Lost({kWriting}, "avrdude: error: usbasp_transmit: No such device"), 23},
    // Pulled out at 6 % of the verification (its share 55 to 100).
    {"7.1-unplug-verify", "7.1-slow", Lost({kWriting, kVerifying}, "avrdude usbasp_transmit() error: No such device"),
     57},
    {"8.2-unplug-verify", "8.2-slow", Lost({kWriting, kVerifying}, "OS error: No such device or address"), 57},
    // The image is refused before avrdude starts; should an avrdude see it, its words are the reason.
    {"7.1-badimage", "7.1-slow",
     Failure({}, "avrdude ihex2b() error: checksum mismatch at line 11 of abcde.zemt", kRetry), 0},
    {"8.2-badimage", "8.2-slow", Failure({}, "Error: checksum mismatch at line 11 of abcde.zemt", kRetry), 0},
    // The device's settings read before the update: one stage line, no
    // verdict when it succeeds (what was read decides what follows).
    // Its share of the bar is 0 to 5: pulled out at 24 %, it stops at 1.
    {"7.1-settings-read-ok", "7.1-slow", {kReadingSettings}, 5},
    {"7.1-settings-read-locked", "7.1-slow", {kReadingSettings}, 5},
    {"7.1-settings-read-unplug",
     "7.1-slow",
     {kReadingSettings, kLostAtOnce, "Firmware update: Faild!", "avrdude usbasp_transmit() error: No such device",
      "The connection to the programmer was lost: plug the programmer in again and run the update again.",
      "Nothing was written: the device still holds its old firmware."},
     1},
    // The fuse run: nothing said when it succeeds. A fuse that is not as
    // the read found it is never written; one the part does not take
    // stops the update too, before the erase.
    {"7.1-settings-fuse-ok", "7.1-slow", {}, 0},
    {"7.1-settings-fuse-changed",
     "7.1-slow",
     {"Firmware update: Faild!", kVerificationMismatch, kFuseNotAsRead, kNothingWritten},
     0},
    {"7.1-settings-fuse-refused",
     "7.1-slow",
     {"Firmware update: Faild!", kVerificationMismatch, kRetry, kNothingWritten},
     0},
    // The flash run after it: the settings checked, then the fuse put back.
    // Settings of one byte say so in 7.1's singular. A pull-out during the
    // check leaves the firmware in, the settings kept by the fuse.
    {"7.1-settings-flash-ok", "7.1-slow", {kWriting, kVerifying, kVerifyingSettings, kPuttingTheFuseBack, "Done!"}},
    {"7.1-settings-flash-one-byte",
     "7.1-slow",
     {kWriting, kVerifying, kVerifyingSettings, kPuttingTheFuseBack, "Done!"}},
    {"7.1-settings-flash-unplug-check",
     "7.1-slow",
     {kWriting, kVerifying, kVerifyingSettings, kLostAtOnce, "Firmware update: Faild!",
      "The firmware is written and verified, but the device's settings could not be checked: avrdude "
      "usbasp_transmit() error: No such device",
      kAfterTheFlash},
     96},  // 38 % of the check, whose share is 94 to 100
};

class FixtureRuns : public ::testing::TestWithParam<Expected> {};

TEST_P(FixtureRuns, EveryCutGivesTheSameStatusLinesAndBar) {
    const Expected& e = GetParam();
    const Text output = ReadFixture(e.fixture + ".txt");
    for (const auto& cut : kCuts) {
        const Outcome outcome = RunChunks(e.fixture, cut.apply(output, e.timing));
        EXPECT_EQ(outcome.status, e.status) << e.fixture << ", " << cut.name;
        EXPECT_EQ(outcome.bar, e.bar) << e.fixture << ", " << cut.name;
        const bool failed = std::find(e.status.begin(), e.status.end(), "Firmware update: Faild!") != e.status.end();
        EXPECT_EQ(outcome.barFailed, failed) << e.fixture << ", " << cut.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, FixtureRuns, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and wants them unique: "6.3-ok" becomes "6_3_ok". Two
                             // fixtures that differ only in punctuation would collide.
                             std::string name = info.param.fixture;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// The bar climbs mark by mark through the write's share of it (5 to 55),
// then through the verification's (55 to 100): it never goes back.
TEST(FixtureBar, FollowsEachStageMarkByMark) {
    std::vector<int> expected{0};
    const auto add = [&](int position) {
        if (expected.back() != position) expected.push_back(position);
    };
    for (int percent = 0; percent <= 100; percent += 2) add(5 + percent / 2);
    for (int percent = 2; percent <= 100; percent += 2) add(55 + percent * 45 / 100);
    for (const char* fixture : {"6.3-ok", "7.1-ok", "8.2-ok"}) {
        testing::RunWindow window;
        testing::FakeLauncher launcher;
        std::vector<int> positions;
        testing::ScriptReads(launcher, CutEvery(ReadFixture(std::string(fixture) + ".txt"), 1));
        const testing::FakeBar& bar = window.bar;
        window.pump.onPump = [&] {
            if (positions.empty() || positions.back() != bar.position) positions.push_back(bar.position);
        };
        window.Capture(launcher, {"avrdude"});
        EXPECT_EQ(positions, expected) << fixture;
        EXPECT_EQ(bar.position, 100) << fixture;
    }
}

// A whole update that keeps the settings, its three runs in one window: the
// bar fills once, from 0 to 100, through the settings' read, the flash's
// write and verification, and the settings' check.
TEST(FixtureBar, AWholeUpdateWithItsSettingsFillsTheBarOnce) {
    testing::RunWindow window;
    std::vector<int> positions{0};
    window.pump.onPump = [&] {
        if (positions.back() != window.bar.position) positions.push_back(window.bar.position);
    };
    for (const auto& [fixture, purpose] : {std::pair{"7.1-settings-read-ok", RunPurpose::ReadFirst()},
                                           std::pair{"7.1-settings-fuse-ok", RunPurpose::FuseWrite()},
                                           std::pair{"7.1-settings-flash-ok", kKeepingFlash}}) {
        testing::FakeLauncher launcher;
        testing::ScriptReads(launcher, CutEvery(ReadFixture(std::string(fixture) + ".txt"), 1));
        window.Capture(launcher, {"avrdude"}, {}, NoSupportLog(), HostSystem::Posix, {}, purpose);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
    for (const int share : {5, 52, 94, 100})  // each stage's end
        EXPECT_NE(std::find(positions.begin(), positions.end(), share), positions.end()) << share;
    EXPECT_GT(positions.size(), 80u);  // mark by mark, not stage by stage
    EXPECT_EQ(window.status.lines,
              (Lines{kReadingSettings, kWriting, kVerifying, kVerifyingSettings, kPuttingTheFuseBack, "Done!"}));
}

// Several runs in one window: each run reads its own output only.
TEST(FixtureSequences, EveryRunInOneWindowGetsItsOwnVerdict) {
    // A name that is not in kFixtures gives an empty list, and the loop below calls back() on the
    // result. Each name used in the sequences must therefore have a row in the table.
    const auto statusOf = [](const std::string& name) {
        for (const auto& e : kFixtures)
            if (e.fixture == name) return e.status;
        return Lines{};
    };
    // The orders put a success after a failure, a failure after a success, the same run twice and
    // a good run after a pull-out, with versions mixed, so that a state kept from one run would
    // show in the next.
    const std::vector<std::vector<std::string>> sequences = {
        {"6.3-windows-nodevice", "7.1-windows-ok"},
        {"7.1-windows-nodevice", "7.1-windows-ok", "7.1-windows-verifyfail", "7.1-windows-ok"},
        {"7.1-ok", "6.3-windows-nodevice"},
        {"8.2-ok", "8.2-ok", "7.1-ok"},
        {"7.1-nodevice", "8.2-ok", "8.2-verifyfail", "6.3-ok"},
        {"8.2-unplug", "8.2-ok", "7.1-unplug-verify", "7.1-ok"},
    };
    for (const auto& sequence : sequences) {
        testing::RunWindow window;
        const testing::FakeBar& bar = window.bar;
        const testing::FakeStatusLog& status = window.status;
        for (const auto& name : sequence) {
            testing::FakeLauncher launcher;
            const Text output = ReadFixture(name + ".txt");
            testing::ScriptReads(launcher, CutAtRandom(output, 7), EndOf(name));
            // The status log grows across the runs of one window, so the lines of this run are
            // those after the size it had before.
            const size_t before = status.lines.size();
            window.Capture(launcher, {"avrdude"}, {}, NoSupportLog(), HostOf(name));
            // The failure mark has to be cleared as well as set: after 8.2-unplug it must be off
            // again for 8.2-ok.
            EXPECT_EQ(bar.failed, statusOf(name).back() != "Done!") << name;
            EXPECT_EQ(Lines(status.lines.begin() + static_cast<long>(before), status.lines.end()), statusOf(name))
                << name;
            // Edit2 counts the run's own lines: every fixture ends with a line break.
            EXPECT_EQ(window.lineIndex.text, std::to_string(std::count(output.begin(), output.end(), '\n') - 1))
                << name;
        }
    }
}

// A run stopped while avrdude was silent ends mid-line, in its progress
// line. That line is the stopped run's: the next run, whatever its cut,
// reads its own bytes only, so a run that finds no programmer begins no
// stage and leaves the bar where the stopped run did.
TEST(FixtureSequences, ALineTheLastRunLeftUnfinishedIsNotTheNextRunsFirst) {
    const Text ok = ReadFixture("7.1-ok.txt");
    const size_t writing = ok.find("Writing | ");
    ASSERT_NE(writing, Text::npos);
    struct Stopped {
        const char* name;
        Text output;
        int bar;  // where the stopped run left it
    };
    const Stopped stoppedRuns[] = {
        {"before the first mark", ok.substr(0, writing + 10), 5},
        {"after ten marks", ok.substr(0, writing + 20), 15},
        {"in a line that is no progress line", ok.substr(0, ok.find("avrdude: writing") + 9), 0},
        {"after a CR", ok.substr(0, writing) + "\r", 0},
    };
    struct NoProgrammer {
        std::string fixture;
        Text reason;
    };
    const NoProgrammer nextRuns[] = {
        {"6.3-nodevice", kNoUsbBasp63}, {"7.1-nodevice", kNoUsbBasp71}, {"8.2-nodevice", kNoUsbBasp82}};
    for (const auto& next : nextRuns) {
        const Text output = ReadFixture(next.fixture + ".txt");
        for (const auto& stopped : stoppedRuns) {
            for (const auto& cut : kCuts) {
                testing::RunWindow window;
                testing::FakeLauncher first;
                testing::ScriptReads(first, {stopped.output}, {ExitStatus::Kind::Signalled, 15});
                window.Capture(first, {"avrdude"});
                ASSERT_EQ(window.bar.position, stopped.bar) << stopped.name;
                const size_t before = window.status.lines.size();
                testing::FakeLauncher second;
                testing::ScriptReads(second, cut.apply(output, "7.1-slow"), EndOf(next.fixture));
                window.Capture(second, {"avrdude"}, {}, NoSupportLog(), HostOf(next.fixture));
                const Lines added(window.status.lines.begin() + static_cast<long>(before), window.status.lines.end());
                EXPECT_EQ(added, Failure({}, next.reason, kNotFound))
                    << next.fixture << " after a run stopped " << stopped.name << ", " << cut.name;
                EXPECT_EQ(window.bar.position, stopped.bar)
                    << next.fixture << " after " << stopped.name << ", " << cut.name;
                EXPECT_EQ(window.lineIndex.text, std::to_string(std::count(output.begin(), output.end(), '\n') - 1))
                    << next.fixture << " after " << stopped.name << ", " << cut.name;
            }
        }
    }
}

}  // namespace
}  // namespace zemt
