/*
 * Runs text like avrdude's output through the raw-log reading and checks the status lines, the two
 * fields, the progress bar and the final verdict against written-out expectations. The log tests
 * append to a RawLog, let InterpretRawLog go over it, and look at what the fakes then hold. A
 * finished run adds FinishReading and then RunVerdict::RunEnded, which weighs the report, the exit
 * status and the run's purpose. What has been seen and said carries over from pass to pass, so
 * passes of one run share a Passes object and each table case starts a fresh one. The later tests
 * give single lines straight to the helpers, among them FailureCauseOf, ToolReport and PairSieve.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes.h"
#include "run/failure_advice.h"
#include "run/interpret_raw_log.h"
#include "run/pair_sieve.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;

// With no options set, a verified flash and exit status 0 are enough for "Done!"; the settings
// test builds purposes that ask for more.
const RunPurpose kFlash = RunPurpose::Flash({});

// A raw log, the run's controls, and one run's memory, for passes by hand.
struct Passes {
    // The next-step advice depends on the system, so it is fixed to Posix here and the expected
    // texts do not change with the machine that runs the tests.
    Passes() : lines(log), verdict(status, bar, HostSystem::Posix) {}
    void Pass() { InterpretRawLog(lines, controls, reading, verdict); }
    // Appends whole lines, then an unfinished last line.
    void Fill(const Lines& whole, const Text& last = {}) {
        // The expected status lines carry no line end, so a "\r" left on a line by the reading
        // would show up as a mismatch.
        for (const auto& line : whole) log.Append(line + "\r\n");
        // Without a line end the last line stays open, and a later Append continues it. An empty
        // one adds no line: twelve whole lines and no last give line index 11, not 12.
        log.Append(last);
    }
    // Members are built in the order they stand here, whatever the constructor's list says. The
    // log must come before lines, bar and status before verdict, and all five parts handed to
    // controls before controls.
    RawLog log;
    RunLines lines;
    testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    RunVerdict verdict;
    // Starts as a plain flash run; a test of another kind of run must replace reading.purpose
    // before its first pass.
    RunReading reading{kFlash};
    RunControls controls{log, lineIndex, barField, bar, status};
};

// These lines carry no meaning for the reading; they only put the line under test at a known
// index.
Lines Filler(size_t count) { return Lines(count, "filler"); }
// Lines of b move up by the size of a: after Concat(Filler(3), {kFullWrite}) the write stands at
// index 3, and an unfinished last line added by Fill gets index 4.
Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The head "Writing | " is 10 characters and 50 marks follow, so the first 60 characters end
// exactly at the last mark and the 61st is a blank.
const Text kFullWrite = "Writing | " + Text(50, '#') + " | 100% 0.00s";
// Twenty lines, line 18 announcing the write as 6.3 does.
Lines AnnouncedWrite() {
    Lines lines = Filler(20);
    lines[18] = "avrdude: writing flash (20480 bytes):";
    return lines;
}

// What one pass must leave behind. The length is that of the whole last line, head included, so
// the bar field holds length minus 10 characters: 35 gives 25. An empty added text means that the
// pass must add no status line.
struct StagePass {
    size_t length;
    Text added;
    size_t barFieldLength;
    int barAfterPass;
};

// The last line grows by marks from pass to pass, as a progress line does.
void RunStagePasses(const Text& stageWord, const Lines& whole, const std::vector<StagePass>& passes) {
    Passes p;
    p.Fill(whole, stageWord);
    // The bare stage word begins no stage yet. This pass takes in the whole lines above it, and
    // for the reading stage a finished write among them adds its own status line.
    p.Pass();
    // Drops what the lines above the stage have caused, so that only lines added by the measured
    // passes are compared.
    p.status.lines.clear();
    // Ten characters of head and 60 marks make 70, the greatest length a pass may ask for.
    const Text full = stageWord + " | " + Text(60, '#');
    size_t shown = stageWord.size();
    for (const auto& pass : passes) {
        // Appends just the part not yet in the log. Lengths must therefore rise from pass to pass:
        // a smaller one would make the unsigned difference wrap round, and substr would then give
        // all the rest of the line.
        p.log.Append(full.substr(shown, pass.length - shown));
        shown = pass.length;
        const size_t before = p.status.lines.size();
        p.Pass();
        // Takes only the lines this pass added, so a stage line said a second time fails at the
        // very length where it happens.
        const Lines added(p.status.lines.begin() + static_cast<long>(before), p.status.lines.end());
        EXPECT_EQ(added, pass.added.empty() ? Lines{} : Lines{pass.added}) << "length " << pass.length;
        EXPECT_EQ(p.barField.text.size(), pass.barFieldLength) << "length " << pass.length;
        EXPECT_EQ(p.bar.position, pass.barAfterPass) << "length " << pass.length;
        // The last line is still open and all whole lines stand before it, so its index from zero
        // equals their number.
        EXPECT_EQ(p.lineIndex.text, std::to_string(whole.size()));
    }
}

// The write fills its share of the whole update's bar, 5 to 55, and its
// verification the rest: the bar fills once and never goes back.
TEST(InterpretRawLog, AWritingStageNamesTheAnnouncedSizeOnceAndFillsItsShare) {
    // Each of the 50 marks is worth one step from 5 on: length 14 is 4 marks and gives 9, length
    // 60 is 50 marks and gives 55. The 20480 in the status line comes from the announcement at
    // index 18.
    RunStagePasses("Writing", AnnouncedWrite(),
                   {{10, "Writing firmware (20480 bytes):", 0, 5},
                    {11, "", 1, 6},
                    {14, "", 4, 9},
                    {35, "", 25, 30},
                    {60, "", 50, 55}});
}

TEST(InterpretRawLog, AReadingStageAfterTheWriteSaysVerifyingOnceAndFillsTheBar) {
    // Here 50 marks cover the 45 steps from 55 to 100, rounded down: 1 mark gives 55.9 and so 55,
    // 4 give 58.6 and so 58, 25 give 77.5 and so 77. The first pass has already brought the bar to
    // 55 by reading the full write.
    RunStagePasses(
        "Reading", Concat(Filler(3), {kFullWrite}),
        {{10, "Verifying ...", 0, 55}, {11, "", 1, 55}, {14, "", 4, 58}, {35, "", 25, 77}, {60, "", 50, 100}});
}

TEST(InterpretRawLog, OneLineAtATime) {
    // One log read in one pass. The bar field begins as "Edit4", so that text in an expectation
    // means the pass did not touch the field, while an empty text means it was written with no
    // marks yet.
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
    // Indexes count from zero, so this is the tenth line. With two more lines after it, it is
    // surely complete when the pass reads it.
    Lines errorOnLine9 = Filler(12);
    errorOnLine9[9] = "avrdude: error: could not find USB device";
    Lines errorLate = Filler(12);
    errorLate[3] = "avrdude: error: x";
    Lines capitalError = Filler(12);
    capitalError[9] = "Avrdude: error: x";
    Lines indentedError = Filler(12);
    indentedError[9] = " avrdude: error: x";
    // Index 68 of 70 puts the closing words above the last line; they must give no status line,
    // because the verdict waits for the exit status.
    Lines doneAbove = Filler(70);
    doneAbove[68] = "avrdude done.  Thank you.";
    // Said when no line before the stage gave a size; it is the same text as WritingLine(-1).
    const Text unannounced = "Writing firmware ...";

    // The writing cases step over the edges of the progress line. "Writing |" with 9 characters
    // already begins the stage at 5, 59 characters give 49 marks and 54, and 61 add a blank to the
    // field but leave the bar at 55. Other text after the marks goes into the field but not into
    // the count: "####avrdude: ..." gives 9. A reading line counts as verification only after a
    // write; before it even the field stays as it was.
    const Case cases[] = {
        {"empty log", {}, "", 99, {}, "Edit4", 99, "-1"},
        {"error before line 9 only", Filler(5), "avrdude: error", 0, {}, "Edit4", 0, "5"},
        {"error on line 9",
         errorOnLine9,
         "",
         0,
         {"Firmware update: Faild!", "avrdude: error: could not find USB device",
          "The USBasp programmer was not found: check that it is plugged in."},
         "Edit4",
         0,
         "11"},
        {"error on another line", errorLate, "", 0, {}, "Edit4", 0, "11"},
        {"error on line 9 still arriving", Filler(9), "avrdude: error: could not f", 0, {}, "Edit4", 0, "9"},
        {"error in other case", capitalError, "", 0, {}, "Edit4", 0, "11"},
        {"error after a blank", indentedError, "", 0, {}, "Edit4", 0, "11"},
        {"stage word cut short", Filler(12), "Writin", 40, {}, "Edit4", 40, "12"},
        {"stage word alone", Filler(12), "Writing", 40, {}, "Edit4", 40, "12"},
        {"8.x announces the write", Filler(12), "Writing 20480 bytes to flash", 40, {}, "Edit4", 40, "12"},
        {"no bar after the word", Filler(12), "Writing 20480", 40, {}, "Edit4", 40, "12"},
        {"writing on an early line", Filler(2), "Writing | #", 4, {unannounced}, "#", 6, "2"},
        {"writing of 9", Filler(12), "Writing |", 0, {unannounced}, "", 5, "12"},
        {"writing of 10", Filler(12), "Writing | ", 0, {unannounced}, "", 5, "12"},
        {"writing of 59", Filler(12), "Writing | " + Text(49, '#'), 0, {unannounced}, Text(49, '#'), 54, "12"},
        {"writing of 60 fills its share",
         Filler(12),
         kFullWrite.substr(0, 60),
         0,
         {unannounced},
         Text(50, '#'),
         55,
         "12"},
        {"writing of 61", Filler(12), kFullWrite.substr(0, 61), 0, {unannounced}, Text(50, '#') + " ", 55, "12"},
        {"writing cut short: only the marks count",
         Filler(12),
         "Writing | ###----------- | 6% 0.00s",
         0,
         {unannounced},
         "###----------- | 6% 0.00s",
         8,
         "12"},
        {"writing with an error glued to its marks",
         Filler(12),
         "Writing | ####avrdude: error: usbasp_transmit",
         0,
         {unannounced},
         "####avrdude: error: usbasp_transmit",
         9,
         "12"},
        {"writing names the announced size",
         AnnouncedWrite(),
         "Writing | ##",
         2,
         {"Writing firmware (20480 bytes):"},
         "##",
         7,
         "20"},
        {"reading before the write (6.3's signature)",
         Filler(3),
         "Reading | " + Text(50, '#'),
         40,
         {},
         "Edit4",
         40,
         "3"},
        {"reading after the write stays full",
         Concat(Filler(3), {kFullWrite}),
         "Reading | " + Text(51, '#'),
         0,
         {unannounced, "Verifying ..."},
         Text(51, '#'),
         100,
         "4"},
        {"a whole run in one chunk",
         Concat(AnnouncedWrite(), {kFullWrite, "", "Reading | ####", "avrdude: x"}),
         "",
         0,
         {"Writing firmware (20480 bytes):", "Verifying ..."},
         "####",
         58,
         "23"},
        {"another line leaves the bar alone", Filler(12), "avrdude: x", 100, {}, "Edit4", 100, "12"},
        {"done is no verdict of its own", doneAbove, "", 0, {}, "Edit4", 0, "69"},
    };
    for (const auto& c : cases) {
        Passes p;
        p.Fill(c.whole, c.last);
        // Set before the pass so that an untouched bar can be told from one set to 0: "stage word
        // alone" starts at 40 and must end at 40.
        p.bar.position = c.barBefore;
        p.Pass();
        EXPECT_EQ(p.status.lines, c.added) << c.name;
        EXPECT_EQ(p.barField.text, c.barField) << c.name;
        EXPECT_EQ(p.bar.position, c.barAfter) << c.name;
        EXPECT_EQ(p.lineIndex.text, c.lineIndex) << c.name;
    }
}

// Each stage line once per run; and once a failure has been seen, whether
// on line 9 or as a cause in any line, no stage begins after it.
TEST(InterpretRawLog, EachStageLineOncePerRunAndNoStageAfterAFailure) {
    // The number in failingLine chooses how the failure is brought in. With 9 it replaces the line
    // at that index before the first pass; with 19 it is appended later, after the second writing
    // line; -1 leaves it out.
    struct Case {
        const char* name;
        int failingLine;
        Text failure;
        Lines expected;
        int bar;
    };
    const Case cases[] = {
        {"no failure", -1, "", {"Writing firmware (20480 bytes):", "Verifying ..."}, 57},
        {"error on line 9",
         9,
         "avrdude: error: no device",
         {"Firmware update: Faild!", "avrdude: error: no device",
          "Run the update again. If it fails again, send the newest support log to support (the README tells "
          "where it is)."},
         0},
        {"connection lost during the write",
         19,
         "avrdude usbasp_transmit() error: No such device",
         {"Writing firmware (20480 bytes):", Say(Message::ConnectionLostMidRun)},  // said at once, once
         10},
        {"an error that names no cause",
         19,
         "avrdude: error: cannot set sck period",
         {"Writing firmware (20480 bytes):", "Verifying ..."},
         57},
    };
    for (const auto& c : cases) {
        Passes p;
        Lines lines = AnnouncedWrite();
        if (c.failingLine == 9) lines[9] = c.failure;
        p.Fill(lines, "Writing | #");
        // Passes over an unchanged log must repeat nothing, whether the stage line or the failure
        // with its advice.
        for (int k = 0; k < 3; ++k) p.Pass();
        p.log.Append("####\r\nWriting | ##");  // a second writing line: still the same stage
        p.Pass();
        // The second writing line now has 5 marks, which puts the bar at 10, and it stays there
        // when the connection is lost. Otherwise the reading line opens with 1 mark and later has
        // 3: 55 plus 45 * 3 / 50 is 57.7, so 57.
        p.log.Append("###\r\n" + (c.failingLine == 19 ? c.failure + "\r\n" : Text()) + "Reading | #");
        p.Pass();
        p.log.Append("##");
        p.Pass();
        // The whole list is compared, so a repeated line fails the case as much as a missing one.
        EXPECT_EQ(p.status.lines, c.expected) << c.name;
        EXPECT_EQ(p.bar.position, c.bar) << c.name;
    }
}

TEST(InterpretRawLog, TheWriteIsAnnouncedInEachVersionsOwnWords) {
    // -1 stands for no announcement and 0 is a real size, so the two must not be mixed up. The
    // verb has to be a word of its own, which "rewriting" is not, and a count that is no number or
    // out of bounds gives -1 rather than a cut-off value.
    const std::pair<Text, long> cases[] = {
        {"avrdude: writing flash (20480 bytes):", 20480},   // 6.3
        {"avrdude: writing 20480 bytes flash ...", 20480},  // 7.x
        {"Writing 32768 bytes to flash", 32768},            // 8.x
        {"avrdude: writing flash (0 bytes):", 0},
        {"Writing | ################ | 100% 0.00s", -1},
        {"Reading 20480 bytes for flash from input file abcde.zemt", -1},
        {"in 1 section [0, 0x4fff]: 80 pages and 0 pad bytes", -1},
        {"avrdude: writing flash (many bytes):", -1},
        {"avrdude: 20480 bytes of flash written", -1},
        {"rewriting 12 bytes flash", -1},
        {"avrdude: writing 9999999999 bytes flash ...", -1},  // out of bounds: no number
        {"avrdude: writing 99999999999999999999 bytes flash ...", -1},
    };
    for (const auto& [line, bytes] : cases) EXPECT_EQ(AnnouncedWriteBytes(line), bytes) << line;
    // The two functions fit together: what AnnouncedWriteBytes returns can be passed on as it is,
    // and -1 gives the line without a size.
    EXPECT_EQ(WritingLine(20480), "Writing firmware (20480 bytes):");
    EXPECT_EQ(WritingLine(-1), "Writing firmware ...");
    // A progress line announces nothing: the fuzz target found one that
    // read otherwise whole than cut after its head.
    for (const char* line : {"Reading | e: writing 20480 bytes flash ...", "Writing | writing 20480 bytes flash ..."})
        EXPECT_EQ(AnnouncedWriteBytes(line), -1) << line;
}

TEST(RunVerdict, DoneNeedsACleanExitAndAVerifiedFlash) {
    // A whole run's output with the way the process ended. Success needs both a status of 0 and a
    // verified count above 0; either one alone ends in the failure lines.
    struct Case {
        const char* name;
        Lines output;
        ExitStatus status;
        Lines expected;
        int bar;
    };
    const Text verified = "avrdude: 20480 bytes of flash verified";
    // The second line holds the word error too, in brackets after an indent, yet the reason
    // expected from this output is the third line.
    const Lines verifyFailure = {"avrdude avr_verify() warning: verification mismatch",
                                 "        device 0x00 != input 0x01 at addr 0x0010 (error)",
                                 "avrdude do_op() error: verification mismatch", "", "avrdude done.  Thank you."};
    const Text failed = "Firmware update: Faild!";
    // The advice when no known cause was found. It is built by the function under test, so these
    // cases check which advice is chosen and not its wording.
    const Text retry = NextStep(FailureCause::Unknown, HostSystem::Posix);
    const ExitStatus ok{ExitStatus::Kind::Exited, 0};
    // The reason shown is an error line where there is one, without progress marks before it.
    // Failing that, it is avrdude's last telling words, passing over blank lines, the safemode
    // line and "avrdude done". After a signal, an unknown end or an exit status of 0 without
    // proof, the updater's own sentence takes their place.
    const Case cases[] = {
        {"verified", {verified, "", "avrdude done.  Thank you."}, ok, {"Done!"}, 100},
        {"8.x verified", {"20480 bytes of flash verified"}, ok, {"Done!"}, 100},
        {"cheap clone's sck warning",
         {"avrdude: error: cannot set sck period. please check for usbasp firmware update.", verified},
         ok,
         {"Done!"},
         100},
        {"ELF file: nothing written",
         {"avrdude: elf2b() error: ELF file has no flash data",
          "Reading | ## | 100% 0.00savrdude: 0 bytes of flash verified"},
         ok,
         {failed, "avrdude: elf2b() error: ELF file has no flash data", retry},
         40},
        {"zero-length write",
         {"avrdude: 0 bytes of flash verified"},
         ok,
         {failed, "avrdude wrote and verified 0 bytes: the firmware file holds no data for the flash", retry},
         40},
        {"exit 0 without proof",
         {"avrdude done.  Thank you."},
         ok,
         {failed, "avrdude ended without reporting a verified flash; the device may not hold the firmware.", retry},
         40},
        {"verification mismatch",
         verifyFailure,
         {ExitStatus::Kind::Exited, 1},
         {failed, "avrdude do_op() error: verification mismatch",
          NextStep(FailureCause::VerificationMismatch, HostSystem::Posix)},
         40},
        {"verified yet failed",
         {verified},
         {ExitStatus::Kind::Exited, 1},
         {failed, "avrdude: 20480 bytes of flash verified", retry},
         40},  // its last words
        {"no words at all",
         {},
         {ExitStatus::Kind::Exited, 1},
         {failed, "avrdude ended with exit status 1 and printed no error message.", retry},
         40},
        {"6.3's invalid record, without the word error",
         {"avrdude: reading input file \"x.zemt\"", "avrdude: invalid record at line 1 of \"x.zemt\"",
          "avrdude: read from file 'x.zemt' failed", "", "avrdude: safemode: Fuses OK (E:FF, H:D8, L:FF)", "",
          "avrdude done.  Thank you.", ""},
         {ExitStatus::Kind::Exited, 1},
         {failed, "avrdude: read from file 'x.zemt' failed", retry},
         40},
        {"error in capitals, last on its line",
         {"Eerie EERROR. not it", "avrdude: device said ERROR"},
         {ExitStatus::Kind::Exited, 1},
         {failed, "avrdude: device said ERROR", retry},
         40},
        {"no word error",
         {"terrors are not the word"},
         {ExitStatus::Kind::Exited, 2},
         {failed, "terrors are not the word", retry},
         40},
        // Read whole, as mark by mark: the write began, and stopped at 36 %
        // of its share of the bar (5 to 55).
        {"6.3's marks glued to the error",
         {"Writing | ##################avrdude: error: usbasp_transmit: No such device or address"},
         {ExitStatus::Kind::Exited, 1},
         {"Writing firmware ...", Say(Message::ConnectionLostMidRun), failed,
          "avrdude: error: usbasp_transmit: No such device or address",
          NextStep(FailureCause::ConnectionLost, HostSystem::Posix)},
         23},
        {"signal", {verified}, {ExitStatus::Kind::Signalled, 9}, {failed, "avrdude was ended by signal 9.", retry}, 40},
        {"unknown end", {}, {}, {failed, "The updater could not learn how avrdude ended.", retry}, 40},
    };
    for (const auto& c : cases) {
        Passes p;
        p.Fill(c.output);
        // From 40, success must move the bar to 100 and failure must leave it alone. The exception
        // is the output with a writing line, whose 18 marks set it to 5 + 18 = 23. The ELF case
        // has a reading line but no write before it, so it stays at 40.
        p.bar.position = 40;
        p.Pass();
        // The order at a run's end: a last pass over the log, then the reading is finished, then
        // its report is judged together with the exit status.
        FinishReading(p.lines, p.reading);
        p.verdict.RunEnded(p.reading.report, c.status, kFlash);
        EXPECT_EQ(p.status.lines, c.expected) << c.name;
        EXPECT_EQ(p.bar.position, c.bar) << c.name;
        // The bar's failed mark must agree with the status lines: set exactly when the "Faild!"
        // line is expected.
        EXPECT_EQ(p.bar.failed, std::find(c.expected.begin(), c.expected.end(), failed) != c.expected.end()) << c.name;
    }
}

// Where the settings are checked and the fuse put back, "Done!" needs each
// reported; a failure after a verified flash says the firmware is in. A
// read or a fuse run says nothing when it succeeds; a fuse run that fails
// says that nothing was written, and that the fuse was not as read where
// its first check failed.
TEST(RunVerdict, TheSettingsRunsVerdicts) {
    // Three kinds of proof that differ only in the memory they name. The cases mix them to show
    // that a count for the eeprom never stands in for one of the flash.
    const Text flash = "avrdude: 20480 bytes of flash verified", eeprom = "avrdude: 4096 bytes of eeprom verified",
               fuse = "avrdude: 1 byte of hfuse verified";
    const Text failed = "Firmware update: Faild!";
    const ExitStatus ok{ExitStatus::Kind::Exited, 0}, one{ExitStatus::Kind::Exited, 1};
    // This purpose is done only after the flash, the eeprom and two hfuse lines are reported
    // verified. One hfuse line is not enough: the case with a single one exits with 0 and still
    // fails.
    const RunPurpose keeping = RunPurpose::Flash({.verifySettings = true, .fuseBack = FuseChange{0xD0, 0xD8}});
    // Without the settings check no eeprom line is needed, but the fuse must still be reported
    // twice.
    const RunPurpose fuseBackOnly = RunPurpose::Flash({.verifySettings = false, .fuseBack = FuseChange{0xD0, 0xD8}});
    // In a flash run these words lead to the advice for a verification mismatch; in a fuse run
    // they mean that the first check found another fuse value than the one read before.
    const Text mismatch = "avrdude do_op() error: verification mismatch";
    // The purpose decides what counts as proof and which advice follows. Once the flash is
    // verified, a failure names the part that was not finished and ends with AfterTheFlash instead
    // of the usual next step.
    struct Case {
        const char* name;
        RunPurpose purpose;
        Lines output;
        ExitStatus status;
        Lines expected;
    } cases[] = {
        {"all verified", keeping, {flash, eeprom, fuse, fuse}, ok, {Say(Message::PuttingTheFuseBack), "Done!"}},
        {"6.3's and 8.x's words",
         keeping,
         {"20480 bytes of flash verified", "4096 bytes of eeprom verified", "avrdude: 1 bytes of hfuse verified",
          "1 byte of hfuse verified"},
         ok,
         {Say(Message::PuttingTheFuseBack), "Done!"}},
        {"one byte of settings, as 7.1 says it",
         keeping,
         {flash, "avrdude: 1 byte of eeprom verified", fuse, fuse},
         ok,
         {Say(Message::PuttingTheFuseBack), "Done!"}},
        {"the fuse alone put back", fuseBackOnly, {flash, fuse, fuse}, ok, {Say(Message::PuttingTheFuseBack), "Done!"}},
        {"the settings unchecked",
         keeping,
         {flash, "avrdude usbasp_transmit() error: No such device"},
         one,
         {Say(Message::ConnectionLostMidRun), failed,
          "The firmware is written and verified, but the device's settings could not be checked: avrdude "
          "usbasp_transmit() error: No such device",
          Say(Message::AfterTheFlash)}},
        {"the fuse's write unreported",
         keeping,
         {flash, eeprom, fuse},
         ok,
         {Say(Message::PuttingTheFuseBack), failed,
          "The firmware is written and verified, but the device's fuse was not put back as it was: avrdude did not "
          "report them verified.",
          Say(Message::AfterTheFlash)}},
        {"the flash unverified",
         keeping,
         {eeprom},
         one,
         {failed, "avrdude: 4096 bytes of eeprom verified", NextStep(FailureCause::Unknown, HostSystem::Posix)}},
        {"the settings' proof is no flash's",
         kFlash,
         {eeprom},
         ok,
         {failed, "avrdude ended without reporting a verified flash; the device may not hold the firmware.",
          NextStep(FailureCause::Unknown, HostSystem::Posix)}},
        {"a read that succeeded", RunPurpose::ReadFirst(), {"avrdude done.  Thank you."}, ok, {}},
        {"a read that failed",
         RunPurpose::ReadFirst(),
         {"avrdude do_op() error: unable to read all of eeprom memory"},
         one,
         {failed, "avrdude do_op() error: unable to read all of eeprom memory",
          NextStep(FailureCause::Unknown, HostSystem::Posix, kNoProgrammerReading, true),
          Say(Message::NothingWritten)}},
        {"a fuse run that succeeded", RunPurpose::FuseWrite(), {fuse, fuse}, ok, {}},
        {"a fuse not as read",
         RunPurpose::FuseWrite(),
         {mismatch},
         one,
         {failed, mismatch, Say(Message::FuseNotAsRead), Say(Message::NothingWritten)}},
        {"a fuse run without its second check",
         RunPurpose::FuseWrite(),
         {fuse},
         ok,
         {failed, "avrdude ended without reporting the fuse verified.",
          NextStep(FailureCause::Unknown, HostSystem::Posix), Say(Message::NothingWritten)}},
    };
    for (const auto& c : cases) {
        Passes p;
        // The purpose is needed in two places, by the reading while it goes through the lines and
        // by RunEnded below, and both must get the same one.
        p.reading.purpose = c.purpose;
        // Has to come before the run is judged: the failed read and fuse runs here all end with
        // the NothingWritten line, which a flash run must not claim.
        if (c.purpose.kind != RunPurpose::Kind::Flash) p.verdict.BeforeAnyWrite();
        p.Fill(c.output);
        p.Pass();
        FinishReading(p.lines, p.reading);
        // The result is the only sign of success for a read or a fuse run, since these add no
        // status line when they succeed. It is checked against the failure line and the bar's
        // mark, so the three cannot drift apart.
        const bool succeeded = p.verdict.RunEnded(p.reading.report, c.status, c.purpose);
        EXPECT_EQ(p.status.lines, c.expected) << c.name;
        const bool failure = std::find(c.expected.begin(), c.expected.end(), failed) != c.expected.end();
        EXPECT_EQ(succeeded, !failure) << c.name;
        EXPECT_EQ(p.bar.failed, failure) << c.name;
    }
}

// Each cause in the words of each version; the first line that names one
// counts, so 7.1's permission warning wins over the "cannot find" after it.
TEST(FailureAdvice, EachCauseInEachVersionsWords) {
    // "Invalid device signature" counts as a silent target, while a wrong signature is known by
    // the words "expected signature", with a small or capital e. The sck period line holds the
    // word error but names no cause, and a phrase short of one letter matches nothing.
    const std::pair<const char*, FailureCause> lines[] = {
        {"avrdude: error: could not find USB device with vid=0x16c0 pid=0x5dc", FailureCause::ProgrammerNotFound},
        {"avrdude usbasp_open() error: cannot find USB device with vid=0x16c0", FailureCause::ProgrammerNotFound},
        {"Error: cannot find USB device with vid=0x16c0 pid=0x5dc", FailureCause::ProgrammerNotFound},
        {"avrdude: Warning: cannot open USB device: Permission denied", FailureCause::NoPermission},
        {"avrdude usbOpenDevice() warning: cannot open USB device: could not open: Permission denied",
         FailureCause::NoPermission},
        {"avrdude: error: programm enable: target doesn't answer. 1", FailureCause::TargetSilent},
        {"avrdude usbasp_spi_program_enable() error: program enable: target does not answer (0x01)",
         FailureCause::TargetSilent},
        {"avrdude main() error: Yikes!  Invalid device signature.", FailureCause::TargetSilent},
        {"avrdude: Expected signature for ATmega2560 is 1E 98 01", FailureCause::WrongSignature},
        {"Error: expected signature for ATmega2560 is 1E 98 01", FailureCause::WrongSignature},
        {"avrdude: verification error, first mismatch at byte 0x0010", FailureCause::VerificationMismatch},
        {"Error: flash verification mismatch", FailureCause::VerificationMismatch},
        {"avrdude: error: usbasp_transmit: No such device or address", FailureCause::ConnectionLost},
        {"avrdude usbasp_transmit() error: No such device", FailureCause::ConnectionLost},
        {"OS error: No such device or address", FailureCause::ConnectionLost},
        {"avrdude: error: cannot set sck period. please check for usbasp firmware update.", FailureCause::Unknown},
        {"avrdude: 20480 bytes of flash verified", FailureCause::Unknown},
        // Two causes in one line: the list's order decides, not the place in the line.
        {"avrdude: No such device after Permission denied", FailureCause::NoPermission},
        {"avrdude: target does not answe", FailureCause::Unknown},  // cut short at the line's end
        {"No such device", FailureCause::ConnectionLost},           // the whole line
    };
    for (const auto& [line, cause] : lines) {
        EXPECT_EQ(FailureCauseOf(line), cause) << line;
        // A new report for every line, because a report keeps the first cause it meets and would
        // hide those of later lines.
        ToolReport alone;  // the report's quick test before the searches lets each through
        alone.Read(line, kFlash);
        EXPECT_EQ(alone.cause, cause) << line;
    }

    // Cause and error line are settled apart from each other. The first line is a warning that
    // names a cause but lacks the word error; the second has the word, so it becomes
    // firstErrorLine without changing the cause.
    ToolReport report;
    for (const char* line : {"avrdude usbOpenDevice() warning: cannot open USB device: Permission denied",
                             "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0"})
        report.Read(line, kFlash);
    EXPECT_EQ(report.cause, FailureCause::NoPermission);
    EXPECT_EQ(report.firstErrorLine, "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0");
}

// The word "error" in any letter case and anywhere in the line, and only the whole word.
TEST(ToolReport, TakesTheFirstLineWithTheWordError) {
    for (const char* line : {"ERROR: x", "avrdude: Error", "error", "x eRRoR, y"}) {
        ToolReport report;
        report.Read(line, kFlash);
        EXPECT_EQ(report.firstErrorLine, line);
    }
    // Letters right before or after rule a line out, as in "terrors" and "errorless", and so does
    // a blank inside the word; punctuation, as in "error:", does not.
    for (const char* line : {"terrors", "err or", "avrdude: erasing chip", "errorless"}) {
        ToolReport report;
        report.Read(line, kFlash);
        EXPECT_EQ(report.firstErrorLine, "") << line;
    }
}

// The number right before the phrase, wherever it stands in the line.
TEST(ToolReport, ReadsTheVerifiedSize) {
    // The number must stand before the phrase with a blank between, and the singular "byte" goes
    // with 1 only. Where a line has two counts the first one holds. 1073741824 is still taken and
    // 2147483648 is not; -1 means that no verified size was read.
    const std::pair<const char*, long> lines[] = {
        {"avrdude: 20480 bytes of flash verified", 20480},
        {"20480 bytes of flash verified", 20480},
        {"   512 bytes of flash verified", 512},
        {"Reading | ## | 100% 0.00savrdude: 0 bytes of flash verified", 0},
        {"avrdude: 2048 bytes of flash verified, then more", 2048},
        // One byte, as 7.1 and later say it, and as 6.3 does.
        {"avrdude: 1 byte of flash verified", 1},
        {"avrdude: 1 bytes of flash verified", 1},
        {"avrdude: 2 byte of flash verified", -1},
        {"avrdude: byte of flash verified", -1},
        {"avrdude: 1 byte of flash verified, 20 bytes of flash verified", 1},
        {" bytes of flash verified", -1},
        {"512bytes of flash verified", -1},
        {"512 bytes of flash verifie", -1},
        {"512 bytes of flash written", -1},
        // Counts beyond any flash, beyond a 32-bit long, beyond 64 bits: no number, no exception.
        {"avrdude: 2147483648 bytes of flash verified", -1},
        {"avrdude: 99999999999999999999999 bytes of flash verified", -1},
        {"avrdude: 1073741824 bytes of flash verified", 1073741824},
        // A count in the echo of the file's name is no report.
        {"avrdude: input file fw 20480 bytes of flash verified.zemt auto detected as Intel Hex", -1},
        {"Reading 100 bytes for flash from input file fw 20480 bytes of flash verified.zemt", -1},
    };
    for (const auto& [line, bytes] : lines) {
        ToolReport report;
        // Must be set before Read. The firmware's name is itself worded like a report, and the
        // last two lines repeat it, so without the name to compare with, its 20480 would pass for
        // proof of a verified flash.
        report.echoedName = "fw 20480 bytes of flash verified.zemt";
        report.Read(line, kFlash);
        EXPECT_EQ(report.verifiedBytes, bytes) << line;
    }
}

// The sieve lets through each line that holds one of its pairs and only
// those: the bytes of two pairs never make a third.
TEST(PairSieve, PassesExactlyTheLinesWithOneOfItsPairs) {
    // Add takes the pair in the given letter case only, AddInAnyCase in all four mixtures of
    // capitals and small letters.
    PairSieve sieve;
    sieve.Add("Pe");
    sieve.Add("SB");
    sieve.AddInAnyCase("rr");
    // "PB" joins the first byte of "Pe" to the second of "SB", and "Se" does the reverse; a sieve
    // that kept first and second bytes apart would let both through. The two bytes must also be
    // neighbours, so "r r" fails, and lines shorter than two bytes hold no pair.
    const std::pair<const char*, bool> lines[] = {
        {"Permission", true},
        {"find USB device", true},
        {"at the end: Pe", true},
        {"ERROR", true},
        {"eRror", true},
        {"rR", true},
        {"PB Se pe sb", false},  // pairs of two pairs' bytes, and pairs in the other case
        {"r r", false},
        {"r", false},
        {"", false},
    };
    for (const auto& [line, passes] : lines) EXPECT_EQ(sieve.MayHold(line), passes) << line;
}

TEST(FailureAdvice, TheNextStepFitsTheSystem) {
    // Compared whole, since the Posix text must not mention the Windows driver.
    EXPECT_EQ(NextStep(FailureCause::ProgrammerNotFound, HostSystem::Posix),
              "The USBasp programmer was not found: check that it is plugged in.");
    EXPECT_EQ(NextStep(FailureCause::ProgrammerNotFound, HostSystem::Windows),
              "The USBasp programmer was not found: check that it is plugged in and that it has the WinUSB driver "
              "(README-windows.txt tells how).");
    // On Windows the driver, not a permission, decides who may open the USBasp.
    EXPECT_EQ(NextStep(FailureCause::NoPermission, HostSystem::Windows),
              NextStep(FailureCause::ProgrammerNotFound, HostSystem::Windows));
    // Only the part that tells the user what to do is looked for, so the words around it may
    // change without touching this test.
    EXPECT_NE(NextStep(FailureCause::NoPermission, HostSystem::Posix).find("unplug it, plug it in again"), Text::npos);
    EXPECT_NE(NextStep(FailureCause::ConnectionLost, HostSystem::Posix).find("until an update says \"Done!\""),
              Text::npos);
}

TEST(FailureAdvice, TheReasonLosesTheProgressMarksBeforeIt) {
    // Marks are cut only from a line that begins as a progress line, up to where avrdude's message
    // starts, even when a percentage and time are glued to it. The same marks later in a message
    // stay, and so does "Writing 20480 bytes to flash", which has no bar after the stage word.
    const std::pair<const char*, const char*> cases[] = {
        {"Writing | ##################avrdude: error: usbasp_transmit: No such device",
         "avrdude: error: usbasp_transmit: No such device"},
        {"Reading | ## | 100% 0.00savrdude: error: x", "avrdude: error: x"},
        {"Writing | ###-------avrdude: error: x", "avrdude: error: x"},
        {"avrdude: error: Writing | ##", "avrdude: error: Writing | ##"},
        {"Writing 20480 bytes to flash", "Writing 20480 bytes to flash"},
    };
    for (const auto& [line, reason] : cases) EXPECT_EQ(WithoutProgressMarks(line), reason) << line;
}

}  // namespace
}  // namespace zemt
