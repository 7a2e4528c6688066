// The log of every run kept for support: one file per run holding that
// run's bytes, only the newest kept, and a log that cannot be written
// changing nothing the user sees.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "run_window.h"
#include "test_support.h"

namespace zemt {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;
using testing::TemporaryFolder;

std::vector<fs::path> RunFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One run through the core with the given output and end; the status log's lines.
struct OneRun : testing::RunWindow {
    void Go(const std::vector<std::string>& reads, ExitStatus end, RunLog* runLog, Text startFailure = "") {
        testing::FakeLauncher launcher;
        testing::ScriptReads(launcher, {reads.begin(), reads.end()}, end);
        launcher.startFailure = startFailure;
        Capture(launcher, {"avrdude", "-v"}, {"flash:w:zz top.zemt"}, runLog);
    }
};

TEST(RunLog, EachRunGetsOneFileWithItsCommandItsEndAndExactlyItsBytes) {
    TemporaryFolder folder;
    FolderRunLog runLog(folder.Path() / "logs", UtcCalendarTime);  // made when first needed
    const std::string first = "avrdude: Version 7.1\r\nWriting | ## | 100%\ravrdude: 20480 bytes of flash verified\r\n";
    const std::string second = "avrdude: error: program enable: target doesn't answer. 1 \n\xe4 tail without break";
    OneRun run;
    run.Go({first.substr(0, 7), first.substr(7)}, {ExitStatus::Kind::Exited, 0}, &runLog);
    run.Go({second}, {ExitStatus::Kind::Exited, 1}, &runLog);
    run.Go({}, {}, &runLog, "No such file");

    const auto files = RunFiles(folder.Path() / "logs");
    ASSERT_EQ(files.size(), 3u);
    const struct { std::string output, end; } expected[] = {
        {first, "Ended: exit status 0\n"}, {second, "Ended: exit status 1\n"}, {"", "Ended: not started: No such file\n"}};
    for (size_t k = 0; k < files.size(); ++k) {
        const Text text = ReadAll(files[k]);
        const std::string tail = "bytes, exactly as printed):\n\n" + expected[k].output;
        ASSERT_GE(text.size(), tail.size()) << k;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << k;  // this run's bytes, and only these
        EXPECT_NE(text.find("Command: avrdude -v \"flash:w:zz top.zemt\""), Text::npos) << k;
        EXPECT_NE(text.find("Started: "), Text::npos) << k;
        EXPECT_NE(text.find(expected[k].end), Text::npos) << k;
    }
}

// Names sort as the runs happened, on the calendar the platform gives; two
// runs in one millisecond keep their order by a sequence number.
TEST(RunLog, NamesEachFileAfterItsStartOnTheGivenCalendar) {
    using namespace std::chrono;
    TemporaryFolder folder;
    FolderRunLog runLog(folder.Path(), UtcCalendarTime);
    const auto when = sys_days{year{2024} / February / 29} + hours{23} + minutes{59} + seconds{58} + milliseconds{7};
    runLog.Keep({{"avrdude"}, when, "exit status 0", "first\n"});
    runLog.Keep({{"avrdude"}, when, "exit status 1", "second\n"});

    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "run-20240229-235958-007-00.log");
    EXPECT_EQ(files[1].filename(), "run-20240229-235958-007-01.log");
    EXPECT_NE(ReadAll(files[0]).find("Started: 2024-02-29 23:59:58"), Text::npos);
    EXPECT_NE(ReadAll(files[1]).find("Ended: exit status 1\n"), Text::npos);
}

TEST(RunLog, KeepsTheNewestTwentyRuns) {
    TemporaryFolder folder;
    FolderRunLog runLog(folder.Path(), UtcCalendarTime);
    const auto start = std::chrono::system_clock::now();
    for (int k = 0; k < 25; ++k)
        runLog.Keep({{"avrdude"}, start + std::chrono::seconds(k), "exit status 0", "run " + std::to_string(k) + "\n"});
    std::ofstream(folder.Path() / "notes.txt") << "not a run: left alone\n";
    runLog.Keep({{"avrdude"}, start + std::chrono::seconds(25), "exit status 0", "run 25\n"});

    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), FolderRunLog::kKeptRuns + 1);
    EXPECT_EQ(files.front().filename(), "notes.txt");
    for (size_t k = 0; k < FolderRunLog::kKeptRuns; ++k) {
        const Text text = ReadAll(files[k + 1]);
        EXPECT_EQ(text.substr(text.rfind("\n\n") + 2), "run " + std::to_string(k + 6) + "\n") << k;
    }
}

// The folder cannot be made (a file stands where it would go): the run and
// its verdict are those of a run without any log, and nothing is said.
TEST(RunLog, ALogThatCannotBeWrittenChangesNothingInTheWindow) {
    TemporaryFolder folder;
    std::ofstream(folder.Path() / "state") << "a file, not a folder\n";
    FolderRunLog unwritable(folder.Path() / "state" / "logs", UtcCalendarTime);
    const std::vector<std::string> output = {"avrdude: 20480 bytes of flash verified\r\n"};
    OneRun logged, plain;
    logged.Go(output, {ExitStatus::Kind::Exited, 0}, &unwritable);
    plain.Go(output, {ExitStatus::Kind::Exited, 0}, nullptr);
    EXPECT_EQ(logged.status.lines, plain.status.lines);
    EXPECT_EQ(logged.status.lines.back(), "Done!");
    EXPECT_EQ(logged.bar.position, plain.bar.position);
    EXPECT_EQ(logged.log.Bytes(), plain.log.Bytes());
    EXPECT_EQ(RunFiles(folder.Path()).size(), 1u);
}

}  // namespace
}  // namespace zemt
