#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "run_window.h"

namespace zemt {
namespace {

using testing::Trace;

// A cycle's wait as the child sees it: its first slice (a fake child returns at once).
const Text kWait = "wait " + std::to_string(kEventCheckMilliseconds);

struct RunFixture : ::testing::Test {
    void Run(const Text& opening = {}) {
        launcher.trace = &trace;
        window.Capture(launcher, {"avrdude", "-v"}, {"extra"}, nullptr, HostSystem::Posix, opening);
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
    const Trace expected = {
        kWait, "pump", "read 2400", "pass", "read 2399", "pass",  // 2399 ends the cycle's reads
        kWait, "pump", "read 2400", "pass", "read 1", "pass",     // 2401: two chunks, two passes
        "close"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(launcher.started.front(), (std::vector<Text>{"avrdude", "-v", "extra"}));
    EXPECT_EQ(log.Bytes(), Text(2400, 'a') + Text(2399, 'b') + Text(2401, 'c'));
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
    EXPECT_EQ(log.Bytes(), "opening ");
    EXPECT_EQ(lineIndex.text, "Edit2");  // no pass
    EXPECT_EQ(status.lines, (std::vector<Text>{"Firmware update: Faild!",
                                               "avrdude could not be started: No such file or directory",
                                               "Nothing was written. The updater needs avrdude: install it as the "
                                               "README explains, then run the update again."}));
}

TEST_F(RunFixture, ASecondRunAppendsBehindTheFirstAndCountsItsOwnLines) {
    launcher.reads = {"one\r\ntwo\r\n"};
    Run();
    launcher.reads = {"three\r\n"};
    Run();
    EXPECT_EQ(log.Bytes(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(lineIndex.text, "0");  // the second run's last line is its line 0
}


// A child that is silent for its whole life, and takes every wait's full time.
class SilentChild : public ChildProcess {
public:
    SilentChild(int waits, Trace& trace) : waitsLeft_(waits), trace_(trace) {}
    WaitResult Wait(int milliseconds) override {
        trace_.push_back("wait");
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return --waitsLeft_ > 0 ? WaitResult::TimedOut : WaitResult::Ended;
    }
    size_t Read(char*, size_t) override { return 0; }
    ExitStatus Status() const override { return {ExitStatus::Kind::Exited, 0}; }

private:
    int waitsLeft_;
    Trace& trace_;
};

class SilentLauncher : public ChildLauncher {
public:
    SilentLauncher(int waits, Trace& trace) : waits_(waits), trace_(trace) {}
    std::unique_ptr<ChildProcess> Start(const std::vector<Text>&, Text&) override {
        return std::make_unique<SilentChild>(waits_, trace_);
    }

private:
    int waits_;
    Trace& trace_;
};

class EventsPump : public MessagePump {
public:
    EventsPump(bool waiting, Trace& trace) : waiting_(waiting), trace_(trace) {}
    void ProcessMessages() override { trace_.push_back("pump"); }
    bool EventsWaiting() override { return waiting_; }

private:
    bool waiting_;
    Trace& trace_;
};

// While the child is silent, events that wait for the window end the cycle's
// wait after one slice; without them the cycle waits its whole time, in slices.
TEST(RunWait, EventsForTheWindowEndTheWaitAfterOneSliceAndSilenceWaitsTheWholeCycle) {
    for (const bool eventsWaiting : {true, false}) {
        Trace trace;
        RawLog log;
        testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
        testing::FakeBar bar;
        testing::FakeStatusLog status;
        SilentLauncher launcher(eventsWaiting ? 6 : 24, trace);
        EventsPump pump(eventsWaiting, trace);
        RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                      RunServices{launcher, pump});
        // Each "pump" closes a cycle; count the waits before it.
        std::vector<int> cycles;
        int waits = 0;
        for (const Text& step : trace) {
            if (step == "wait") ++waits;
            else cycles.push_back(waits), waits = 0;
        }
        ASSERT_GE(cycles.size(), 2u) << eventsWaiting << ::testing::PrintToString(trace);
        for (size_t k = 0; k + 1 < cycles.size(); ++k) {  // the last cycle ends with the child
            if (eventsWaiting) EXPECT_EQ(cycles[k], 1) << k;
            else EXPECT_GE(cycles[k], kWaitMilliseconds / kEventCheckMilliseconds - 1) << k;
        }
    }
}

}  // namespace
}  // namespace zemt
