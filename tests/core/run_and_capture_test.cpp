#include <gtest/gtest.h>

#include "fakes.h"
#include "run/run_and_capture.h"

namespace zemt {
namespace {

using testing::Trace;

struct RunFixture : ::testing::Test {
    void Run(const Text& opening = {}) {
        launcher.trace = &trace;
        RunAndCapture({"avrdude", "-v"}, {"extra"}, RunControls{log, lineIndex, barField, bar, status}, opening,
                      RunServices{launcher, pump});
    }
    Trace trace;
    RawLog log;
    testing::FakeField lineIndex{"Edit2", &trace};
    testing::FakeField barField{"Edit4"};
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    testing::FakeLauncher launcher;
    testing::FakePump pump{&trace};
};

TEST_F(RunFixture, FullChunksAreReadAtOnceAndEveryReadIsFollowedByOnePass) {
    launcher.waitsUntilEnd = 2;
    launcher.reads = {Text(2400, 'a'), Text(2399, 'b'), Text(2401, 'c'), "", "tail"};
    Run();
    const Trace expected = {
        "wait 100", "pump", "read 2400", "pass", "read 2399", "pass",  // 2399 ends the cycle's reads
        "wait 100", "pump", "read 2400", "pass", "read 1", "pass",     // 2401: two chunks, two passes
        "close"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(launcher.started.front(), (std::vector<Text>{"avrdude", "-v", "extra"}));
    EXPECT_EQ(log.Bytes(), Text(2400, 'a') + Text(2399, 'b') + Text(2401, 'c'));
}

TEST_F(RunFixture, TheCycleThatSeesTheEndStillPumpsAndReadsAndAnEmptyReadGetsItsPass) {
    launcher.waitsUntilEnd = 1;
    launcher.reads.clear();
    Run();
    EXPECT_EQ(trace, (Trace{"wait 100", "pump", "read 0", "pass", "close"}));
    EXPECT_EQ(status.lines.front(), "Firmware update: Faild!");  // exit 0, yet no flash verified
}

TEST_F(RunFixture, AStartFailureSaysWhyAndTouchesNothingElse) {
    launcher.startFailure = "No such file or directory";
    Run("opening ");
    EXPECT_EQ(log.Bytes(), "opening ");
    EXPECT_EQ(lineIndex.text, "Edit2");  // no pass
    EXPECT_EQ(status.lines, (std::vector<Text>{"Firmware update: Faild!",
                                               "avrdude could not be started: No such file or directory"}));
}

TEST_F(RunFixture, ASecondRunAppendsBehindTheFirstAndCountsItsOwnLines) {
    launcher.reads = {"one\r\ntwo\r\n"};
    Run();
    launcher.reads = {"three\r\n"};
    Run();
    EXPECT_EQ(log.Bytes(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(lineIndex.text, "0");  // the second run's last line is its line 0
}

}  // namespace
}  // namespace zemt
