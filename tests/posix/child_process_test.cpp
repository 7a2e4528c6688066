#include <gtest/gtest.h>

#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "platform/posix/posix_child_process.h"
#include "run_window.h"
#include "process_gone.h"
#include "raw_log_text.h"
#include "test_support.h"

namespace zemt {
namespace {

const std::string kStandIn = std::string(ZEMT_STAND_IN_DIR) + "/avrdude";

// One object serves one command: pumps adds up over calls and is not reset, so a test with two
// commands makes two of these.
struct RealRun : testing::RunWindow {
    // Runs the command through the real launcher with the given script for the stand-in.
    void Run(const std::vector<Text>& command, const std::string& script = {}) {
        const std::string scriptPath = folder.Path() / "stand-in.script";
        std::ofstream(scriptPath) << script;
        setenv("STAND_IN_SCRIPT", scriptPath.c_str(), 1);
        pump.onPump = [this] { ++pumps; };
        const auto start = std::chrono::steady_clock::now();
        Capture(launcher, command);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        unsetenv("STAND_IN_SCRIPT");
        std::remove(scriptPath.c_str());
    }
    testing::TemporaryFolder folder;  // the run's own, gone after it
    PosixChildLauncher launcher;
    int pumps = 0;
    double seconds = 0;
};

TEST(PosixChild, TheRawLogHoldsStdoutAndStderrInTheOrderWritten) {
    RealRun run;
    run.Run({kStandIn},
            "out one\\r\\n\nsleep 50\nerr two\\r\\n\nsleep 50\nout thr\nsleep 50\nout ee\\n\n"
            "err a\\0b\\xE9\\n\nexit 0\n");
    EXPECT_EQ(testing::AllBytes(run.log), "one\r\ntwo\r\nthree\nab\xE9\n");
}

TEST(PosixChild, AChildThatReadsItsInputGetsItsEndAtOnce) {
    RealRun run;
    run.Run({kStandIn}, "out before\\n\nstdin\nout after\\n\nexit 0\n");
    EXPECT_EQ(testing::AllBytes(run.log), "before\nstdin: 0 bytes\nafter\n");
}

TEST(PosixChild, ExitStatusAndSignalDecideTheVerdict) {
    RealRun exited;
    exited.Run({kStandIn}, "out working\\n\nexit 3\n");
    EXPECT_EQ(exited.status.lines, (std::vector<Text>{"Firmware update: Faild!", "working",  // its last words
                                                      NextStep(FailureCause::Unknown, HostSystem::Posix)}));
    RealRun killed;
    killed.Run({kStandIn}, "signal 9\n");
    EXPECT_EQ(killed.status.lines.at(1), "avrdude was ended by signal 9.");
}

TEST(PosixChild, AProgramThatCannotStartSaysWhy) {
    RealRun run;
    run.Run({"zemt-no-such-program-anywhere"});
    ASSERT_EQ(run.status.lines.size(), 3u);
    EXPECT_EQ(run.status.lines[0], "Firmware update: Faild!");
    // rfind from position 0 that returns 0 means "starts with"; the rest of the line depends on
    // the PATH of the machine.
    EXPECT_EQ(run.status.lines[1].rfind("zemt-no-such-program-anywhere could not be started: it is in none of the "
                                        "folders of PATH (",
                                        0),
              0u)
        << run.status.lines[1];
    EXPECT_EQ(run.pumps, 0);
    RealRun gone;
    // A name with a slash is not looked up in PATH, so the reason is the system's own error.
    gone.Run({"/nonexistent/avrdude"});
    EXPECT_EQ(gone.status.lines.at(1), "/nonexistent/avrdude could not be started: No such file or directory");
}

// An avrdude planted in the firmware folder, the current one, is never run,
// whatever empty or relative entries PATH holds.
TEST(PosixChild, NeverRunsAProgramFromTheFirmwareFolder) {
    const testing::TemporaryFolder temporary;
    const std::string folder = temporary.Path();
    const std::string marker = folder + "/it ran";
    {
        // The block closes the file before it is copied or could be run: Linux refuses to execute
        // a file still open for writing, and the marker would then be missing for the wrong
        // reason.
        std::ofstream planted(folder + "/avrdude");
        planted << "#!/bin/sh\ntouch '" << marker << "'\n";
    }
    chmod((folder + "/avrdude").c_str(), 0755);
    mkdir((folder + "/bin").c_str(), 0755);
    std::filesystem::copy_file(folder + "/avrdude", folder + "/bin/avrdude");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const std::string path = getenv("PATH");
    // An empty PATH entry traditionally means the current folder, as "." does. In "bin::." all
    // three entries lead to planted copies; in "/nonexistent:" the empty last entry is passed over
    // and only /nonexistent is named.
    const std::pair<const char*, const char*> cases[] = {
        {"", "PATH names no folder to look in"},
        {".", "PATH names no folder to look in"},
        {"bin::.", "PATH names no folder to look in"},
        {"/nonexistent:", "it is in none of the folders of PATH (/nonexistent)"},
    };
    for (const auto& [searchPath, reason] : cases) {
        setenv("PATH", searchPath, 1);
        RealRun run;
        run.Run({"avrdude"});
        EXPECT_EQ(run.status.lines.at(1), std::string("avrdude could not be started: ") + reason) << searchPath;
    }
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(PosixChild, ArgumentsArriveUnchangedWithoutAShell) {
    const testing::TemporaryFolder folder;
    const std::string argsPath = folder.Path() / "arguments";
    setenv("STAND_IN_ARGS", argsPath.c_str(), 1);
    RealRun run;
    // A shell would split this argument at the blank and the semicolon and run the part in $( );
    // the byte FF is not valid UTF-8 either.
    const std::vector<Text> command = {kStandIn, "-U", "flash:w:a b;$(touch /tmp/x)'\"\xff.zemt", "-v"};
    run.Run(command);
    unsetenv("STAND_IN_ARGS");
    std::ifstream in(argsPath, std::ios::binary);
    std::vector<Text> received;
    for (Text argument; std::getline(in, argument, '\0');) received.push_back(argument);
    std::remove(argsPath.c_str());
    EXPECT_EQ(received, command);
}

TEST(PosixChild, ASilentChildLeavesTheWindowAnswering) {
    RealRun run;
    // At 100 ms a pass, 1500 ms of silence gives about 15 passes, so the bound of 8 leaves room
    // for a slow machine.
    run.Run({kStandIn}, "sleep 1500\nout late\\n\n");
    EXPECT_GE(run.pumps, 8);  // about one pass over the window's events every 100 ms
    EXPECT_EQ(testing::AllBytes(run.log), "late\n");
}

TEST(PosixChild, TheRunEndsWithTheChildEvenWhenAnotherProcessKeepsThePipe) {
    RealRun run;
    // Standard input is the null device, so cat ends at once; the background
    // sleep inherits the pipe and outlives the shell.
    run.Run({"/bin/sh", "-c", "cat; sleep 5 & echo 9 bytes of flash verified"});
    EXPECT_EQ(testing::AllBytes(run.log), "9 bytes of flash verified\n");
    // The background sleep holds the pipe for 5 s, so a run that waited for the pipe's end could
    // not finish within 4.
    EXPECT_LT(run.seconds, 4.0);
    EXPECT_EQ(run.status.lines, std::vector<Text>{"Done!"});
}

// An end reaches the child and the child it started, which ignores SIGTERM:
// asked, a child that answers ends, and what it started goes with it; a
// child that ignores the request ends when forced. No process is left.
TEST(PosixChild, AnEndedChildTakesAllItStartedWithIt) {
    for (const bool ignoresAsked : {false, true}) {
        const testing::TemporaryFolder folder;
        const std::string pidFile = folder.Path() / "grandchild", script = folder.Path() / "script";
        std::ofstream(script) << (ignoresAsked ? "ignore-term\n" : "") << "spawn " << pidFile
                              << "\nout ready\\n\nsleep 600000\n";
        setenv("STAND_IN_SCRIPT", script.c_str(), 1);
        PosixChildLauncher launcher;
        Text failure;
        const auto child = launcher.StartIn({kStandIn}, {}, failure);
        unsetenv("STAND_IN_SCRIPT");
        ASSERT_TRUE(child) << failure;
        char buffer[64];
        Text output;
        for (int k = 0; k < 100 && output.find("ready") == Text::npos; ++k) {
            child->Wait(100);
            output.append(buffer, child->Read(buffer, sizeof buffer));
        }
        ASSERT_EQ(output, "ready\n");
        std::string grandchild;
        std::getline(std::ifstream(pidFile), grandchild);
        ASSERT_FALSE(grandchild.empty());
        ASSERT_FALSE(testing::ProcessGone(grandchild));

        // A wait also ends early for output, or for the pipe's end.
        const auto waitForEnd = [&](std::chrono::milliseconds limit) {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            ChildProcess::WaitResult result;
            do {
                result = child->Wait(100);
                child->Read(buffer, sizeof buffer);
            } while (result == ChildProcess::WaitResult::TimedOut && std::chrono::steady_clock::now() < deadline);
            return result;
        };
        child->End(ChildProcess::Ending::Asked);
        auto result = waitForEnd(std::chrono::milliseconds(1000));
        EXPECT_EQ(result == ChildProcess::WaitResult::TimedOut, ignoresAsked);
        if (ignoresAsked) {
            child->End(ChildProcess::Ending::Forced);
            result = waitForEnd(std::chrono::milliseconds(5000));
        }
        EXPECT_EQ(result, ChildProcess::WaitResult::Ended);
        EXPECT_EQ(child->Status().kind, ExitStatus::Kind::Signalled);
        EXPECT_EQ(child->Status().code, ignoresAsked ? SIGKILL : SIGTERM);
        bool gone = false;
        for (int k = 0; k < 100 && !(gone = testing::ProcessGone(grandchild)); ++k) usleep(20'000);
        EXPECT_TRUE(gone) << "the child's own child " << grandchild << " outlived it";
    }
}

}  // namespace
}  // namespace zemt
