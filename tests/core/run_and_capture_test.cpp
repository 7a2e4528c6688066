#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <string>

#include "run_window.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

using testing::Trace;

// A cycle's wait as the child sees it: the whole cycle's time (a fake child returns at once).
const Text kWait = "wait " + std::to_string(kWaitMilliseconds);

struct RunFixture : ::testing::Test {
    void Run(const Text& opening = {}) {
        launcher.trace = &trace;
        window.Capture(launcher, {"avrdude", "-v"}, {"extra"}, NoSupportLog(), HostSystem::Posix, opening);
    }
    Trace trace;
    testing::RunWindow window{&trace};
    RawLog& log = window.log;
    testing::FakeField& lineIndex = window.lineIndex;
    testing::FakeField& barField = window.barField;
    testing::FakeBar& bar = window.bar;
    testing::FakeStatusLog& status = window.status;
    testing::FakePump& pump = window.pump;
    testing::FakeLauncher launcher;
};

TEST_F(RunFixture, FullChunksAreReadAtOnceAndEveryReadIsFollowedByOnePass) {
    launcher.waitsUntilEnd = 2;
    launcher.reads = {Text(2400, 'a'), Text(2399, 'b'), Text(2401, 'c'), "", "tail"};
    Run();
    const Trace expected = {kWait,  "pump", "read 2400", "pass", "read 2399", "pass",  // 2399 ends the cycle's reads
                            kWait,  "pump", "read 2400", "pass", "read 1",    "pass",  // 2401: two chunks, two passes
                            "close"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(launcher.started.front(), (std::vector<Text>{"avrdude", "-v", "extra"}));
    EXPECT_EQ(testing::AllBytes(log), Text(2400, 'a') + Text(2399, 'b') + Text(2401, 'c'));
}

TEST_F(RunFixture, TheCycleThatSeesTheEndStillPumpsAndReadsAndAnEmptyReadGetsItsPass) {
    launcher.waitsUntilEnd = 1;
    launcher.reads.clear();
    Run();
    EXPECT_EQ(trace, (Trace{kWait, "pump", "read 0", "pass", "close"}));
    EXPECT_EQ(status.lines.front(), "Firmware update: Faild!");  // exit 0, yet no flash verified
}

TEST_F(RunFixture, AStartFailureSaysWhyAndTouchesNothingElse) {
    launcher.startFailure = "No such file or directory";
    Run("opening ");
    EXPECT_EQ(testing::AllBytes(log), "opening ");
    EXPECT_EQ(lineIndex.text, "Edit2");  // no pass
    EXPECT_EQ(status.lines,
              (std::vector<Text>{"Firmware update: Faild!", "avrdude could not be started: No such file or directory",
                                 "Nothing was written. The updater needs avrdude: install it as the "
                                 "README explains, then run the update again."}));
}

TEST_F(RunFixture, ASecondRunAppendsBehindTheFirstAndCountsItsOwnLines) {
    launcher.reads = {"one\r\ntwo\r\n"};
    Run();
    launcher.reads = {"three\r\n"};
    Run();
    EXPECT_EQ(testing::AllBytes(log), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(lineIndex.text, "0");  // the second run's last line is its line 0
}

// A silence as long as the limit is said once; output that comes again lets
// the line stand, and a second silence is said again. Each cycle here is
// 10 s of a test's clock.
TEST_F(RunFixture, ASilenceIsSaidOnceAtTheLimit) {
    auto now = std::chrono::steady_clock::time_point{};
    pump.onPump = [&] { now += std::chrono::seconds(10); };
    testing::ScriptReads(launcher, {"a\n", "", "", "", "", "b\n", "", "", "", "Done\n"});
    RunAndCapture(
        {"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
        RunServices{.launcher = launcher, .pump = pump, .now = [&] { return now; }, .purpose = RunPurpose::Flash({})});
    const Text silence = SilenceLine(std::chrono::seconds(30));
    EXPECT_EQ(silence,
              "avrdude has printed nothing for 30 s. If the programmer's light is off or the cable is loose, unplug "
              "the programmer: avrdude then ends, and the updater tells what to do.");
    // Output at 10 s, silence said at 40 s (not again at 50 s), output at 60 s, said again at 90 s.
    EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), silence), 2);
    EXPECT_EQ(status.lines.front(), silence);
    EXPECT_EQ(testing::AllBytes(log), "a\nb\nDone\n");  // the run went on as before
    // At a real programmer's pace nothing is said: no silence reaches the limit.
    status.lines.clear();
    pump.onPump = [&] { now += std::chrono::milliseconds(110); };
    testing::ScriptReads(launcher, {"a\n", "", "b\n", "", "c\n"});
    RunAndCapture(
        {"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
        RunServices{.launcher = launcher, .pump = pump, .now = [&] { return now; }, .purpose = RunPurpose::Flash({})});
    EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), SilenceLine(kSilenceLimit)), 0);
}

// A close stops avrdude only while its silence stands and the first close's
// ask is recent; output that comes again, or time, takes that back.
TEST(RunStop, ACloseStopsOnlyAsTheSecondOneSoonAfterTheSilenceLine) {
    using Answer = RunStop::CloseAnswer;
    auto now = std::chrono::steady_clock::time_point{};
    const struct {
        const char* name;
        std::vector<Text> steps;  // "close", "silence", "output", "wait N" (seconds)
        std::vector<Answer> answers;
        bool stops;
    } cases[] = {
        {"two closes after the line",
         {"silence", "close", "wait 29", "close"},
         {Answer::Asked, Answer::Stopping},
         true},
        {"closes while it prints", {"close", "output", "close"}, {Answer::Held, Answer::Held}, false},
        {"the ask lapses", {"silence", "close", "wait 31", "close"}, {Answer::Asked, Answer::Asked}, false},
        {"output after the ask", {"silence", "close", "output", "close"}, {Answer::Asked, Answer::Held}, false},
        {"asked again after output",
         {"silence", "close", "output", "silence", "close", "close"},
         {Answer::Asked, Answer::Asked, Answer::Stopping},
         true},
        {"closes after the stop",
         {"silence", "close", "close", "output", "close"},
         {Answer::Asked, Answer::Stopping, Answer::Stopping},
         true},
    };
    for (const auto& c : cases) {
        RunStop stop([&] { return now; });
        stop.Reset();
        std::vector<Answer> answers;
        for (const Text& step : c.steps) {
            if (step == "close") answers.push_back(stop.Close());
            if (step == "silence") stop.SilenceSaid();
            if (step == "output") stop.OutputCame();
            if (step.starts_with("wait ")) now += std::chrono::seconds(std::stoi(step.substr(5)));
        }
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(stop.StopWanted(), c.stops) << c.name;
        stop.Reset();  // the next run starts afresh
        EXPECT_EQ(stop.Close(), Answer::Held) << c.name;
    }
}

// A stop asks the child to end and forces it kStopGrace later if it has not;
// the reason names the silence as it was when the stop came. Each cycle here
// is 10 s of a test's clock.
TEST_F(RunFixture, AStopAsksTheChildToEndAndForcesItAfterTheGrace) {
    for (const bool ignoresAsked : {false, true}) {
        trace.clear();
        status.lines.clear();
        auto now = std::chrono::steady_clock::time_point{};
        RunStop stop([&] { return now; });
        int cycle = 0;
        pump.onPump = [&] {
            now += std::chrono::seconds(10);
            if (++cycle >= 5) stop.Close();  // the line came at 40 s: asked at 50 s, stopped at 60 s
        };
        launcher.waitsUntilEnd = 1000;
        launcher.reads = {"avrdude: writing flash\n"};
        launcher.ignoresAskedEnd = ignoresAsked;
        launcher.trace = &trace;
        RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                      RunServices{.launcher = launcher,
                                  .pump = pump,
                                  .now = [&] { return now; },
                                  .stop = &stop,
                                  .purpose = RunPurpose::Flash({})});
        Trace ends;
        std::copy_if(trace.begin(), trace.end(), std::back_inserter(ends),
                     [](const std::string& entry) { return entry.starts_with("end "); });
        EXPECT_EQ(ends, ignoresAsked ? (Trace{"end asked", "end forced"}) : (Trace{"end asked"}));
        EXPECT_EQ(status.lines,
                  (std::vector<Text>{SilenceLine(std::chrono::seconds(30)), "Firmware update: Faild!",
                                     "avrdude printed nothing for 50 s and was stopped.", Say(Message::StoppedStep)}));
        EXPECT_TRUE(bar.failed);
    }
}

// Output that never pauses still leaves the window its turn: at most
// kMaxReadsPerCycle full reads, then the pump, whatever is still waiting.
TEST_F(RunFixture, OutputThatNeverPausesLeavesTheWindowItsTurn) {
    EXPECT_EQ(kMaxReadsPerCycle, 64);
    launcher.waitsUntilEnd = 2;
    launcher.reads = std::deque<std::string>(10 * kMaxReadsPerCycle, std::string(kChunkCapacity, 'x'));
    Run();
    int longest = 0, reads = 0, pumps = 0;
    for (const std::string& entry : trace) {
        if (entry == "read " + std::to_string(kChunkCapacity)) longest = std::max(longest, ++reads);
        if (entry == "pump") {
            reads = 0;
            ++pumps;
        }
    }
    EXPECT_EQ(longest, kMaxReadsPerCycle);
    EXPECT_GE(pumps, 10);
    EXPECT_EQ(log.Size(), 10 * kMaxReadsPerCycle * kChunkCapacity);  // and every byte is read
}

// The force comes 2 s after the ask, at the first cycle that reaches it, by
// a test's clock whose cycles are 500 ms: never sooner, never later.
TEST_F(RunFixture, TheForceComesTwoSecondsAfterTheAsk) {
    EXPECT_EQ(kStopGrace, std::chrono::seconds(2));
    auto now = std::chrono::steady_clock::time_point{};
    RunStop stop([&] { return now; });
    std::map<std::string, std::chrono::steady_clock::time_point> endedAt;
    pump.onPump = [&] {
        // An end asked for in the last cycle happened at that cycle's time.
        for (const std::string& entry : trace)
            if (entry.starts_with("end ") && !endedAt.count(entry)) endedAt[entry] = now;
        now += std::chrono::milliseconds(500);
        if (now >= std::chrono::steady_clock::time_point{} + kSilenceLimit + std::chrono::seconds(2)) stop.Close();
    };
    launcher.waitsUntilEnd = 1000;
    launcher.reads = {"avrdude: writing flash\n"};
    launcher.ignoresAskedEnd = true;
    launcher.trace = &trace;
    RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                  RunServices{.launcher = launcher,
                              .pump = pump,
                              .now = [&] { return now; },
                              .stop = &stop,
                              .purpose = RunPurpose::Flash({})});
    ASSERT_TRUE(endedAt.count("end asked") && endedAt.count("end forced"));
    EXPECT_EQ(endedAt["end forced"] - endedAt["end asked"], std::chrono::seconds(2));
}

// A stop behind an error avrdude reported before it went silent is said too.
TEST_F(RunFixture, AStopBehindAReportedErrorIsSaidToo) {
    RunStop stop;
    stop.Reset();
    // Each cycle a silence long, and a close in each.
    auto now = std::chrono::steady_clock::time_point{};
    pump.onPump = [&] {
        now += kSilenceLimit;
        stop.Close();
    };
    launcher.waitsUntilEnd = 1000;
    launcher.reads = {"avrdude: error: program enable: target doesn't answer. 1\n"};
    RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                  RunServices{.launcher = launcher,
                              .pump = pump,
                              .now = [&] { return now; },
                              .stop = &stop,
                              .purpose = RunPurpose::Flash({})});
    ASSERT_GE(status.lines.size(), 3u);
    // The silence said at 30 s, the first close after it asks at 60 s, the next stops at 90 s.
    EXPECT_EQ(status.lines[status.lines.size() - 2], "avrdude printed nothing for 90 s and was stopped.");
    EXPECT_EQ(status.lines.back(), Say(Message::StoppedStep));
    EXPECT_EQ(std::count(status.lines.begin(), status.lines.end(), "Firmware update: Faild!"), 1);
}

// The window's wait as the run sees it: what it was told to sleep on; it
// rules out the child's end at its first sleeps, as many as it is told.
class RecordedWait : public WindowEventWait {
public:
    RecordedWait(Trace& trace, int sleepsWithoutTheEnd) : trace_(trace), withoutTheEnd_(sleepsWithoutTheEnd) {}
    bool SleepUntilAnything(const WaitPoints& points, int milliseconds) override {
        trace_.push_back("sleep on " + std::to_string(points.output) + " and " + std::to_string(points.end) + " for " +
                         std::to_string(milliseconds));
        return withoutTheEnd_-- <= 0;
    }
    void ChildGone() override { trace_.push_back("child gone"); }

private:
    Trace& trace_;
    int withoutTheEnd_;
};

// With the window's own wait, each cycle sleeps once on the child's output
// and end for the whole cycle; where the wait cannot rule out the child's
// end, the child is looked at without waiting; then the pass and the reads.
// A child with nothing to sleep on is waited for as before. The wait lets
// go of the child before it goes.
TEST_F(RunFixture, TheWindowsWaitSleepsOnceACycleOnWhatTheChildGivesIt) {
    const Text sleep = "sleep on 7 and 9 for " + std::to_string(kWaitMilliseconds);
    const struct {
        const char* name;
        bool waitable;
        int sleepsWithoutTheEnd;
        Trace expected;
    } cases[] = {
        {"waitable",
         true,
         0,
         {sleep, "wait 0", "pump", "read 5", "pass", sleep, "wait 0", "pump", "read 5", "pass", "child gone", "close"}},
        {"the end ruled out once",
         true,
         1,
         {sleep, "pump", "read 5", "pass", sleep, "wait 0", "pump", "read 5", "pass", sleep, "wait 0", "pump", "read 7",
          "pass", "child gone", "close"}},
        {"nothing to sleep on",
         false,
         0,
         {kWait, "pump", "read 5", "pass", kWait, "pump", "read 5", "pass", "child gone", "close"}},
    };
    for (const auto& c : cases) {
        RecordedWait wait(trace, c.sleepsWithoutTheEnd);
        trace.clear();
        launcher.trace = &trace;
        launcher.waitsUntilEnd = 2;  // the fake child ends at its second wait
        launcher.reads = {"one\r\n", "two\r\n", "three\r\n"};
        launcher.waitable = c.waitable ? WaitPoints{7, 9} : WaitPoints{};
        RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                      RunServices{.launcher = launcher, .pump = pump, .wait = wait, .purpose = RunPurpose::Flash({})});
        EXPECT_EQ(trace, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zemt
