#include <gtest/gtest.h>

#include "fakes.h"
#include "run/interpret_raw_log.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;

// A raw log, the four controls and one run's verdict, for passes by hand.
struct Passes {
    Passes() : lines(log), verdict(status) {}
    void Pass() { InterpretRawLog(lines, controls, verdict); }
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
    InterpreterControls controls{lineIndex, barField, bar, status};
};

Lines Filler(size_t count) { return Lines(count, "filler"); }

// Twenty lines, line 18 being the one the writing status line quotes.
Lines WorkedExampleLines() {
    Lines lines = Filler(20);
    lines[18] = "avrdude: writing flash (20480 bytes):";
    return lines;
}

struct StagePass { size_t length; Text added; size_t barFieldLength; int barAfterPass; };

void RunStagePasses(const Text& stageWord, Lines whole, const std::vector<StagePass>& passes) {
    Passes p;
    p.Fill(whole, stageWord);
    Text lastLine = stageWord;
    for (const auto& pass : passes) {
        const Text growth = Text(pass.length - lastLine.size(), '#');
        lastLine += growth;
        p.log.Append(growth);
        const size_t before = p.status.lines.size();
        p.Pass();
        const Lines added(p.status.lines.begin() + static_cast<long>(before), p.status.lines.end());
        EXPECT_EQ(added, pass.added.empty() ? Lines{} : Lines{pass.added}) << "length " << pass.length;
        EXPECT_EQ(p.barField.text.size(), pass.barFieldLength) << "length " << pass.length;
        EXPECT_EQ(p.bar.position, pass.barAfterPass) << "length " << pass.length;
        EXPECT_EQ(p.lineIndex.text, std::to_string(whole.size()));
    }
}

TEST(InterpretRawLog, WorkedExampleOfAWritingStage) {
    RunStagePasses("Writing", WorkedExampleLines(),
                   {{10, "", 0, 0}, {11, "", 1, 2}, {14, "Writing firmware (20480 bytes):", 4, 8},
                    {35, "", 25, 50}, {60, "", 50, 0}});
}

TEST(InterpretRawLog, WorkedExampleOfAReadingStageLeavesTheBarFull) {
    RunStagePasses("Reading", Filler(60),
                   {{10, "", 0, 0}, {11, "", 1, 2}, {14, "Verifying ...", 4, 8}, {35, "", 25, 50},
                    {60, "", 50, 100}});
}

TEST(InterpretRawLog, EdgeCases) {
    const Text writing60 = "Writing | " + Text(50, '#');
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
    Lines shortQuoteSource = Filler(12);
    shortQuoteSource[10] = "short line";
    Lines doneAbove = Filler(70);
    doneAbove[68] = "avrdude done.  Thank you.";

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
        {"writing at i = 10", Filler(10), writing60, 40, {}, "Edit4", 40, "10"},
        {"reading at i = 55", Filler(55), "Reading | " + Text(50, '#'), 40, {}, "Edit4", 40, "55"},
        {"writing word alone", Filler(12), "Writing", 50, {}, "", 0, "12"},
        {"writing of 10", Filler(12), "Writing | ", 50, {}, "", 0, "12"},
        {"writing of 11", Filler(12), "Writing | #", 50, {}, "#", 2, "12"},
        {"writing of 59", Filler(12), "Writing | " + Text(49, '#'), 0, {}, Text(49, '#'), 98, "12"},
        {"writing of 60 resets", Filler(12), writing60, 0, {}, Text(50, '#'), 0, "12"},
        {"writing of 61 resets", Filler(12), writing60 + "#", 0, {}, Text(51, '#'), 0, "12"},
        {"reading of 61 stays full", Filler(60), "Reading | " + Text(51, '#'), 0, {}, Text(51, '#'), 100, "60"},
        {"full bar reset by another line", Filler(12), "avrdude: x", 100, {}, "Edit4", 0, "12"},
        {"bar at 2 quotes line i-2", WorkedExampleLines(), "Writing | ##", 2,
         {"Writing firmware (20480 bytes):"}, "##", 4, "20"},
        {"short line i-2 quotes nothing", shortQuoteSource, "Writing | ##", 2, {"Writing firmware "}, "##", 4, "12"},
        {"bar at 2 on reading", Filler(60), "Reading | ##", 2, {"Verifying ..."}, "##", 4, "60"},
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

TEST(InterpretRawLog, ShowsAFailureOnlyOncePerRun) {
    Passes p;
    Lines lines = Filler(12);
    lines[9] = "avrdude: error: no device";
    p.Fill(lines);
    p.Pass();
    p.Pass();
    p.verdict.RunEnded(p.lines, ExitStatus{ExitStatus::Kind::Exited, 1});
    EXPECT_EQ(p.status.lines, (Lines{"Firmware update: Faild!", "avrdude: error: no device"}));
}

TEST(RunVerdict, ComesFromTheExitStatusWithTheToolsOwnReason) {
    struct Case { Lines output; ExitStatus status; Lines expected; };
    const Lines verifyFailure = {"avrdude avr_verify() warning: verification mismatch",
                                 "        device 0x00 != input 0x01 at addr 0x0010 (error)",
                                 "avrdude do_op() error: verification mismatch", "", "avrdude done.  Thank you."};
    const Case cases[] = {
        {{"avrdude done.  Thank you."}, {ExitStatus::Kind::Exited, 0}, {"Done!"}},
        {verifyFailure, {ExitStatus::Kind::Exited, 1},
         {"Firmware update: Faild!", "avrdude do_op() error: verification mismatch"}},
        {{"Errors are fine here: exit 0"}, {ExitStatus::Kind::Exited, 0}, {"Done!"}},
        {{"terrors are not the word"}, {ExitStatus::Kind::Exited, 2},
         {"Firmware update: Faild!", "avrdude ended with exit status 2 and printed no error message."}},
        {{}, {ExitStatus::Kind::Signalled, 9}, {"Firmware update: Faild!", "avrdude was ended by signal 9."}},
        {{}, {}, {"Firmware update: Faild!", "The updater could not learn how avrdude ended."}},
    };
    for (const auto& c : cases) {
        Passes p;
        p.Fill(c.output);
        p.verdict.RunEnded(p.lines, c.status);
        EXPECT_EQ(p.status.lines, c.expected);
    }
}

}  // namespace
}  // namespace zemt
