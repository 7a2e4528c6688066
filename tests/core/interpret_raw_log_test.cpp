#include <gtest/gtest.h>

#include "fakes.h"
#include "run/interpret_raw_log.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;

// A raw log, the run's controls, and one run's memory, for passes by hand.
struct Passes {
    Passes() : lines(log), verdict(status, bar) {}
    void Pass() { InterpretRawLog(lines, controls, reading, verdict); }
    // Appends whole lines, then an unfinished last line.
    void Fill(const Lines& whole, const Text& last = {}) {
        for (const auto& line : whole) log.Append(line + "\r\n");
        log.Append(last);
    }
    RawLog log;
    RunLines lines;
    testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    RunVerdict verdict;
    RunReading reading;
    RunControls controls{log, lineIndex, barField, bar, status};
};

Lines Filler(size_t count) { return Lines(count, "filler"); }
Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Text kFullWrite = "Writing | " + Text(50, '#') + " | 100% 0.00s";
// Twenty lines, line 18 announcing the write as 6.3 does.
Lines AnnouncedWrite() {
    Lines lines = Filler(20);
    lines[18] = "avrdude: writing flash (20480 bytes):";
    return lines;
}

struct StagePass { size_t length; Text added; size_t barFieldLength; int barAfterPass; };

// The last line grows by marks from pass to pass, as a progress line does.
void RunStagePasses(const Text& stageWord, const Lines& whole, const std::vector<StagePass>& passes) {
    Passes p;
    p.Fill(whole, stageWord);
    p.Pass();
    p.status.lines.clear();
    const Text full = stageWord + " | " + Text(60, '#');
    size_t shown = stageWord.size();
    for (const auto& pass : passes) {
        p.log.Append(full.substr(shown, pass.length - shown));
        shown = pass.length;
        const size_t before = p.status.lines.size();
        p.Pass();
        const Lines added(p.status.lines.begin() + static_cast<long>(before), p.status.lines.end());
        EXPECT_EQ(added, pass.added.empty() ? Lines{} : Lines{pass.added}) << "length " << pass.length;
        EXPECT_EQ(p.barField.text.size(), pass.barFieldLength) << "length " << pass.length;
        EXPECT_EQ(p.bar.position, pass.barAfterPass) << "length " << pass.length;
        EXPECT_EQ(p.lineIndex.text, std::to_string(whole.size()));
    }
}

TEST(InterpretRawLog, AWritingStageNamesTheAnnouncedSizeOnceAndEndsAtZero) {
    RunStagePasses("Writing", AnnouncedWrite(),
                   {{10, "Writing firmware (20480 bytes):", 0, 0}, {11, "", 1, 2}, {14, "", 4, 8},
                    {35, "", 25, 50}, {60, "", 50, 0}});
}

TEST(InterpretRawLog, AReadingStageAfterTheWriteSaysVerifyingOnceAndFillsTheBar) {
    RunStagePasses("Reading", Concat(Filler(3), {kFullWrite}),
                   {{10, "Verifying ...", 0, 0}, {11, "", 1, 2}, {14, "", 4, 8}, {35, "", 25, 50},
                    {60, "", 50, 100}});
}

TEST(InterpretRawLog, OneLineAtATime) {
    struct Case {
        const char* name;
        Lines whole;
        Text last;
        int barBefore;
        Lines added;
        Text barField;
        int barAfter;
        Text lineIndex;
    };
    Lines errorOnLine9 = Filler(12);
    errorOnLine9[9] = "avrdude: error: could not find USB device";
    Lines errorLate = Filler(12);
    errorLate[3] = "avrdude: error: x";
    Lines capitalError = Filler(12);
    capitalError[9] = "Avrdude: error: x";
    Lines indentedError = Filler(12);
    indentedError[9] = " avrdude: error: x";
    Lines doneAbove = Filler(70);
    doneAbove[68] = "avrdude done.  Thank you.";
    const Text unannounced = "Writing firmware ...";

    const Case cases[] = {
        {"empty log", {}, "", 99, {}, "Edit4", 0, "-1"},
        {"error before line 9 only", Filler(5), "avrdude: error", 0, {}, "Edit4", 0, "5"},
        {"error on line 9", errorOnLine9, "", 0,
         {"Firmware update: Faild!", "avrdude: error: could not find USB device"}, "Edit4", 0, "11"},
        {"error on another line", errorLate, "", 0, {}, "Edit4", 0, "11"},
        {"error on line 9 still arriving", Filler(9), "avrdude: error: could not f", 0, {}, "Edit4", 0, "9"},
        {"error in other case", capitalError, "", 0, {}, "Edit4", 0, "11"},
        {"error after a blank", indentedError, "", 0, {}, "Edit4", 0, "11"},
        {"stage word cut short", Filler(12), "Writin", 40, {}, "Edit4", 40, "12"},
        {"stage word alone", Filler(12), "Writing", 40, {}, "Edit4", 40, "12"},
        {"8.x announces the write", Filler(12), "Writing 20480 bytes to flash", 40, {}, "Edit4", 40, "12"},
        {"no bar after the word", Filler(12), "Writing 20480", 40, {}, "Edit4", 40, "12"},
        {"writing on an early line", Filler(2), "Writing | #", 40, {unannounced}, "#", 2, "2"},
        {"writing of 9", Filler(12), "Writing |", 50, {unannounced}, "", 0, "12"},
        {"writing of 10", Filler(12), "Writing | ", 50, {unannounced}, "", 0, "12"},
        {"writing of 59", Filler(12), "Writing | " + Text(49, '#'), 0, {unannounced}, Text(49, '#'), 98, "12"},
        {"writing of 60 resets", Filler(12), kFullWrite.substr(0, 60), 0, {unannounced}, Text(50, '#'), 0, "12"},
        {"writing of 61 resets", Filler(12), kFullWrite.substr(0, 61), 0, {unannounced}, Text(50, '#') + " ", 0, "12"},
        {"writing names the announced size", AnnouncedWrite(), "Writing | ##", 2,
         {"Writing firmware (20480 bytes):"}, "##", 4, "20"},
        {"reading before the write (6.3's signature)", Filler(3), "Reading | " + Text(50, '#'), 40, {}, "Edit4", 40,
         "3"},
        {"reading after the write stays full", Concat(Filler(3), {kFullWrite}), "Reading | " + Text(51, '#'), 0,
         {unannounced, "Verifying ..."}, Text(51, '#'), 100, "4"},
        {"a whole run in one chunk", Concat(AnnouncedWrite(), {kFullWrite, "", "Reading | ####", "avrdude: x"}), "",
         0, {"Writing firmware (20480 bytes):", "Verifying ..."}, "####", 8, "23"},
        {"full bar reset by another line", Filler(12), "avrdude: x", 100, {}, "Edit4", 0, "12"},
        {"done is no verdict of its own", doneAbove, "", 0, {}, "Edit4", 0, "69"},
    };
    for (const auto& c : cases) {
        Passes p;
        p.Fill(c.whole, c.last);
        p.bar.position = c.barBefore;
        p.Pass();
        EXPECT_EQ(p.status.lines, c.added) << c.name;
        EXPECT_EQ(p.barField.text, c.barField) << c.name;
        EXPECT_EQ(p.bar.position, c.barAfter) << c.name;
        EXPECT_EQ(p.lineIndex.text, c.lineIndex) << c.name;
    }
}

TEST(InterpretRawLog, EachStageLineOncePerRunAndAFailureOnce) {
    Passes p;
    Lines lines = AnnouncedWrite();
    lines[9] = "avrdude: error: no device";
    p.Fill(lines, "Writing | #");
    for (int k = 0; k < 3; ++k) p.Pass();
    p.log.Append("####\r\nWriting | ##");  // a second writing line: still the same stage
    p.Pass();
    p.log.Append("\r\nReading | #");
    p.Pass();
    p.log.Append("##");
    p.Pass();
    FinishReading(p.lines, p.reading);
    p.verdict.RunEnded(p.reading.report, ExitStatus{ExitStatus::Kind::Exited, 1});
    EXPECT_EQ(p.status.lines, (Lines{"Firmware update: Faild!", "avrdude: error: no device",
                                     "Writing firmware (20480 bytes):", "Verifying ..."}));
}

TEST(InterpretRawLog, TheWriteIsAnnouncedInEachVersionsOwnWords) {
    const std::pair<Text, long> cases[] = {
        {"avrdude: writing flash (20480 bytes):", 20480},          // 6.3
        {"avrdude: writing 20480 bytes flash ...", 20480},         // 7.x
        {"Writing 32768 bytes to flash", 32768},                   // 8.x
        {"avrdude: writing flash (0 bytes):", 0},
        {"Writing | ################ | 100% 0.00s", -1},
        {"Reading 20480 bytes for flash from input file abcde.zemt", -1},
        {"in 1 section [0, 0x4fff]: 80 pages and 0 pad bytes", -1},
        {"avrdude: writing flash (many bytes):", -1},
        {"avrdude: 20480 bytes of flash written", -1},
        {"rewriting 12 bytes flash", -1},
    };
    for (const auto& [line, bytes] : cases) EXPECT_EQ(AnnouncedWriteBytes(line), bytes) << line;
    EXPECT_EQ(WritingLine(20480), "Writing firmware (20480 bytes):");
    EXPECT_EQ(WritingLine(-1), "Writing firmware ...");
}

TEST(RunVerdict, DoneNeedsACleanExitAndAVerifiedFlash) {
    struct Case { const char* name; Lines output; ExitStatus status; Lines expected; int bar; };
    const Text verified = "avrdude: 20480 bytes of flash verified";
    const Lines verifyFailure = {"avrdude avr_verify() warning: verification mismatch",
                                 "        device 0x00 != input 0x01 at addr 0x0010 (error)",
                                 "avrdude do_op() error: verification mismatch", "", "avrdude done.  Thank you."};
    const ExitStatus ok{ExitStatus::Kind::Exited, 0};
    const Case cases[] = {
        {"verified", {verified, "", "avrdude done.  Thank you."}, ok, {"Done!"}, 100},
        {"8.x verified", {"20480 bytes of flash verified"}, ok, {"Done!"}, 100},
        {"cheap clone's sck warning",
         {"avrdude: error: cannot set sck period. please check for usbasp firmware update.", verified}, ok,
         {"Done!"}, 100},
        {"ELF file: nothing written",
         {"avrdude: elf2b() error: ELF file has no flash data", "Reading | ## | 100% 0.00savrdude: 0 bytes of flash verified"},
         ok, {"Firmware update: Faild!", "avrdude: elf2b() error: ELF file has no flash data"}, 40},
        {"zero-length write", {"avrdude: 0 bytes of flash verified"}, ok,
         {"Firmware update: Faild!",
          "avrdude wrote and verified 0 bytes: the firmware file holds no data for the flash"}, 40},
        {"exit 0 without proof", {"avrdude done.  Thank you."}, ok,
         {"Firmware update: Faild!",
          "avrdude ended without reporting a verified flash; the device may not hold the firmware."}, 40},
        {"verification mismatch", verifyFailure, {ExitStatus::Kind::Exited, 1},
         {"Firmware update: Faild!", "avrdude do_op() error: verification mismatch"}, 40},
        {"verified yet failed", {verified}, {ExitStatus::Kind::Exited, 1},
         {"Firmware update: Faild!", "avrdude ended with exit status 1 and printed no error message."}, 40},
        {"error in capitals, last on its line", {"Eerie EERROR. not it", "avrdude: device said ERROR"},
         {ExitStatus::Kind::Exited, 1}, {"Firmware update: Faild!", "avrdude: device said ERROR"}, 40},
        {"no word error", {"terrors are not the word"}, {ExitStatus::Kind::Exited, 2},
         {"Firmware update: Faild!", "avrdude ended with exit status 2 and printed no error message."}, 40},
        {"signal", {verified}, {ExitStatus::Kind::Signalled, 9},
         {"Firmware update: Faild!", "avrdude was ended by signal 9."}, 40},
        {"unknown end", {}, {}, {"Firmware update: Faild!", "The updater could not learn how avrdude ended."}, 40},
    };
    for (const auto& c : cases) {
        Passes p;
        p.Fill(c.output);
        p.bar.position = 40;
        p.Pass();
        FinishReading(p.lines, p.reading);
        p.verdict.RunEnded(p.reading.report, c.status);
        EXPECT_EQ(p.status.lines, c.expected) << c.name;
        EXPECT_EQ(p.bar.position, c.bar) << c.name;
    }
}

}  // namespace
}  // namespace zemt
