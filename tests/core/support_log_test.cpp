// The log of every run kept for support: one file per run that tells the
// whole story of that run, named in UTC, only the newest kept, a long output
// kept by its head and its tail, and a log that cannot be written changing
// nothing the user sees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "run_window.h"
#include "test_support.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;
using testing::TemporaryFolder;

const Text kAbout = "ZEMT Riro Firmware Updater 0.1 on TestOS 1.0";

std::vector<fs::path> RunFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Text OutputOf(const Text& file) { return file.substr(file.find("):\n\n") + 4); }

// A record of a run of "avrdude" alone, started and ended at once.
RunRecord Record(std::chrono::system_clock::time_point started, const Text& outcome, RunOutput output = {}) {
    RunRecord record;
    record.arguments = {"avrdude"};
    record.started = record.ended = started;
    record.outcome = outcome;
    record.output = output;
    return record;
}

// One run through the core with the given output and end.
struct OneRun : testing::RunWindow {
    void Go(const std::vector<std::string>& reads, ExitStatus end, SupportLog& supportLog, Text startFailure = "") {
        testing::FakeLauncher launcher;
        testing::ScriptReads(launcher, {reads.begin(), reads.end()}, end);
        launcher.startFailure = startFailure;
        Capture(launcher, {"avrdude", "-v"}, {"flash:w:zz top.zemt"}, supportLog);
    }
};

// The time zone of this process, for the C library's local time.
void SetTimeZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
    _tzset();
#else
    setenv("TZ", zone, 1);
    tzset();
#endif
}

TEST(SupportLog, EachRunGetsOneFileWithItsCommandItsEndAndExactlyItsBytes) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path() / "logs", kAbout);  // made when first needed
    const std::string first = "avrdude: Version 7.1\r\nWriting | ## | 100%\ravrdude: 20480 bytes of flash verified\r\n";
    const std::string second = "avrdude: error: program enable: target doesn't answer. 1 \n\xe4 tail without break";
    OneRun run;
    run.Go({first.substr(0, 7), first.substr(7)}, {ExitStatus::Kind::Exited, 0}, supportLog);
    run.Go({second}, {ExitStatus::Kind::Exited, 1}, supportLog);
    run.Go({}, {}, supportLog, "No such file");

    const auto files = RunFiles(folder.Path() / "logs");
    ASSERT_EQ(files.size(), 3u);
    const struct {
        std::string output, end;
    } expected[] = {{first, "Ended: exit status 0\n"},
                    {second, "Ended: exit status 1\n"},
                    {"", "Ended: not started: No such file\n"}};
    for (size_t k = 0; k < files.size(); ++k) {
        const Text text = ReadAll(files[k]);
        EXPECT_EQ(OutputOf(text), expected[k].output) << k;  // this run's bytes, and only these
        EXPECT_NE(text.find("Command: avrdude -v \"flash:w:zz top.zemt\""), Text::npos) << k;
        EXPECT_NE(text.find("Updater: " + kAbout + "\n"), Text::npos) << k;
        EXPECT_NE(text.find(expected[k].end), Text::npos) << k;
    }
}

// Every field of the header, in UTC and ISO 8601, with the status lines as
// the window showed them, each on one line whatever it holds, and the
// length from the steady clock although the wall clock was set back.
TEST(SupportLog, TheHeaderTellsTheWholeStory) {
    using namespace std::chrono;
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    RawLog log;
    log.Append("before\n");
    log.Append("avrdude: 20480 bytes of flash verified\n");
    const auto started =
        sys_days{year{2026} / December / 16} + hours{21} + minutes{7} + seconds{48} + milliseconds{250};
    RunRecord record = Record(started, "exit status 0", {&log, 7, log.Size()});
    record.arguments = {"avrdude", "-U", "flash:w:firmware.zemt"};
    record.ended = started - seconds{3} - milliseconds{250};  // the wall clock set back during the run
    record.length = seconds{13} + milliseconds{204};
    record.firmware.path = "/home/riro/abc\nEnded: exit status 0\x1B.zemt";
    record.firmware.size = 20480;
    record.firmware.sha256 = "ab12";
    record.firmware.handedName = "firmware.zemt";
    record.firmware.handedSize = 57410;
    record.firmware.handedSha256 = "cd34";
    record.statusLines = {"Plese do NOT disconnect ZEMT Riro!", "The firmware file a\r\nb.zemt", "Done!"};
    supportLog.Keep(record);
    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "run-20261216-210748-250Z-00.log");
    EXPECT_EQ(ReadAll(files[0]),
              "ZEMT Riro Firmware Updater: one run of avrdude\n"
              "Updater: " +
                  kAbout +
                  "\n"
                  "Firmware: /home/riro/abc\\nEnded: exit status 0\\x1B.zemt (20480 bytes, SHA-256 ab12)\n"
                  "Handed to avrdude: firmware.zemt (Intel HEX, 57410 bytes, SHA-256 cd34)\n"
                  "Command: avrdude -U flash:w:firmware.zemt \n"  // the command line as the child gets it
                  "Started: 2026-12-16T21:07:48Z\n"
                  "Finished: 2026-12-16T21:07:45Z (after 13.204 s)\n"
                  "Ended: exit status 0\n"
                  "Status lines:\n"
                  "  Plese do NOT disconnect ZEMT Riro!\n"
                  "  The firmware file a\\r\\nb.zemt\n"
                  "  Done!\n"
                  "Output (39 bytes, exactly as printed):\n\n"
                  "avrdude: 20480 bytes of flash verified\n");
}

// In another language each line of the record keeps its English beneath
// it, so that support reads it: the headings, the end and every status line.
TEST(SupportLog, InAnotherLanguageEachLineKeepsItsEnglish) {
    UseLanguage(Language::Russian);
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    RunRecord record = Record(std::chrono::system_clock::now(), Say(Message::EndExitStatus, {{"code", "1"}}));
    record.statusLines = {Say(Message::DoNotDisconnect), Say(Message::Failed), Say(Message::TargetSilent)};
    record.programmer = Say(Message::ProgrammerConnected, {{"programmer", "USBasp"}});
    supportLog.Keep(record);
    UseLanguage(Language::English);
    const Text file = ReadAll(RunFiles(folder.Path()).at(0));
    EXPECT_NE(file.find("ZEMT Riro, обновление прошивки: один запуск avrdude\n"
                        "[en] ZEMT Riro Firmware Updater: one run of avrdude\n"),
              Text::npos)
        << file;
    EXPECT_NE(file.find("Итог: код завершения 1\n[en] Ended: exit status 1\n"), Text::npos) << file;
    EXPECT_NE(file.find("  Обновление прошивки: сбой!\n  [en] Firmware update: Faild!\n"), Text::npos) << file;
    // Every line said in Russian, up to avrdude's own output, is followed by its English.
    std::vector<Text> lines;
    for (size_t from = 0, end; from < file.find("\n\n"); from = end + 1) {
        end = file.find('\n', from);
        lines.push_back(file.substr(from, end - from));
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const bool russian = lines[k].find("\xD0") != Text::npos || lines[k].find("\xD1") != Text::npos;
        if (!russian || lines[k].find("[en] ") != Text::npos) continue;
        ASSERT_LT(k + 1, lines.size()) << lines[k];
        EXPECT_NE(lines[k + 1].find("[en] "), Text::npos) << lines[k];
    }
}

// Names are UTC: a change of time zone between runs (daylight-saving time,
// a trip) neither reorders them nor makes pruning delete the newest.
TEST(SupportLog, NamesAndPruningFollowTheRunsAcrossAChangeOfTimeZone) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    const char* zones[] = {"UTC0", "EST5EDT", "JST-9", "NZST-12NZDT", "PST8PDT"};
    const auto start = std::chrono::system_clock::now();
    for (int k = 0; k < 25; ++k) {
        SetTimeZone(zones[k % 5]);
        supportLog.Keep(Record(start + std::chrono::minutes(k), "exit status 0"));
        std::ofstream(RunFiles(folder.Path()).back(), std::ios::app | std::ios::binary) << "run " << k << "\n";
    }
    SetTimeZone("UTC0");
    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), FolderSupportLog::kKeptRuns);
    for (size_t k = 0; k < files.size(); ++k)
        EXPECT_EQ(OutputOf(ReadAll(files[k])), "run " + std::to_string(k + 5) + "\n") << files[k];
}

TEST(SupportLog, KeepsTheNewestTwentyRuns) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    const auto start = std::chrono::system_clock::now();
    RawLog log;
    for (int k = 0; k < 26; ++k) {
        const size_t from = log.Size();
        log.Append("run " + std::to_string(k) + "\n");
        if (k == 25) std::ofstream(folder.Path() / "notes.txt") << "not a run: left alone\n";
        supportLog.Keep(Record(start + std::chrono::seconds(k), "exit status 0", {&log, from, log.Size()}));
    }
    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), FolderSupportLog::kKeptRuns + 1);
    EXPECT_EQ(files.front().filename(), "notes.txt");
    for (size_t k = 0; k < FolderSupportLog::kKeptRuns; ++k)
        EXPECT_EQ(OutputOf(ReadAll(files[k + 1])), "run " + std::to_string(k + 6) + "\n") << k;
}

// The settings' copies sit beside the runs, named by their update's start
// in UTC; the newest twenty of them stay, and no run is pruned for them.
// A run's header names its copy.
TEST(SupportLog, KeepsTheNewestTwentySettingsCopiesBesideTheRuns) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    const auto start = std::chrono::system_clock::from_time_t(1798761600);  // 2027-01-01T00:00:00Z
    supportLog.Keep(Record(start, "exit status 0"));
    Text last;
    for (int k = 0; k < 23; ++k)
        last = supportLog.KeepReadCopy("settings", start + std::chrono::seconds(k), ":00000001FF\n" + std::to_string(k))
                   .path;
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(fs::path(last).filename(), "settings-20270101-000022-000Z-00.hex");
    const auto files = RunFiles(folder.Path());
    ASSERT_EQ(files.size(), FolderSupportLog::kKeptRuns + 1);
    EXPECT_EQ(files.front().filename().string().substr(0, 4), "run-");
    EXPECT_EQ(ReadAll(files[1]), ":00000001FF\n3");  // the oldest three went
    EXPECT_EQ(ReadAll(files.back()), ":00000001FF\n22");

    RunRecord record = Record(start, "exit status 0");
    record.settingsCopy = last + " (SHA-256 ab12)";
    supportLog.Keep(record);
    bool named = false;
    for (const auto& file : RunFiles(folder.Path()))
        named = named || ReadAll(file).find("\nDevice's settings kept in: " + last + " (SHA-256 ab12)\n") != Text::npos;
    EXPECT_TRUE(named);

    FolderSupportLog unwritable(fs::path(last) / "below", kAbout);  // under a file
    const auto refused = unwritable.KeepReadCopy("settings", start, ":00000001FF\n");
    EXPECT_TRUE(refused.path.empty());
    EXPECT_TRUE(refused.problem.starts_with("the folder " + (fs::path(last) / "below").string() + " cannot be made ("))
        << refused.problem;
}

#ifndef _WIN32
// What the folder holds names the user's firmware and device: it is the
// user's alone whatever the umask, and so is each file in it.
TEST(SupportLog, TheFolderAndItsFilesAreTheUsersAloneUnderAnyUmask) {
    TemporaryFolder folder;
    const fs::path place = folder.Path() / "state" / "zemt-riro-firmware-updater";
    const mode_t previous = umask(022);
    FolderSupportLog supportLog(place, kAbout);
    supportLog.Keep(Record(std::chrono::system_clock::now(), "exit status 0"));
    const Text copy = supportLog.KeepReadCopy("settings", std::chrono::system_clock::now(), ":00000001FF\n").path;
    umask(previous);
    ASSERT_FALSE(copy.empty());
    const auto modeOf = [](const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(place), 0700u);
    const auto files = RunFiles(place);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) EXPECT_EQ(modeOf(file), 0600u) << file;
}

// A copy that a full disk cut short is no copy: it is removed, and said.
TEST(SupportLog, ACopyThatCouldNotBeWrittenWholeIsRemoved) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    // A file size limit stands in for a full disk: writes past it fail.
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto refused = supportLog.KeepReadCopy("settings", std::chrono::system_clock::now(), Text(4096, 'A'));
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, handler);
    EXPECT_TRUE(refused.path.empty());
    EXPECT_EQ(refused.problem,
              "it could not be written whole into " + folder.Path().string() + " (the disk may be full)");
    EXPECT_TRUE(RunFiles(folder.Path()).empty());
}
#endif

// Output of any size costs a log file of 8 MiB at the most: the first and
// the last 4 MiB, byte for byte, and a line between that counts what is left
// out. Up to the limit, all of it.
TEST(SupportLog, ALongOutputKeepsItsHeadAndItsTail) {
    TemporaryFolder folder;
    FolderSupportLog supportLog(folder.Path(), kAbout);
    Text output;
    for (size_t k = 0; output.size() < (9u << 20); ++k) output += "line " + std::to_string(k) + "\r\n";
    output.resize(9u << 20);
    RawLog log;
    log.Append(output);
    supportLog.Keep(Record(std::chrono::system_clock::now(), "exit status 1", {&log, 0, log.Size()}));
    const Text kept = OutputOf(ReadAll(RunFiles(folder.Path()).at(0)));
    const size_t half = FolderSupportLog::kKeptOutput / 2;
    const Text gap = "\n[ZEMT Riro Firmware Updater: " + std::to_string(output.size() - 2 * half) +
                     " bytes of output left out here]\n";
    ASSERT_EQ(kept.size(), 2 * half + gap.size());
    EXPECT_TRUE(kept.substr(0, half) == output.substr(0, half));
    EXPECT_EQ(kept.substr(half, gap.size()), gap);
    EXPECT_TRUE(kept.substr(half + gap.size()) == output.substr(output.size() - half));

    TemporaryFolder atTheLimit;
    FolderSupportLog whole(atTheLimit.Path(), kAbout);
    whole.Keep(Record(std::chrono::system_clock::now(), "exit status 1", {&log, 0, FolderSupportLog::kKeptOutput}));
    EXPECT_TRUE(OutputOf(ReadAll(RunFiles(atTheLimit.Path()).at(0))) ==
                output.substr(0, FolderSupportLog::kKeptOutput));
}

// The folder cannot be made (a file stands where it would go): the run and
// its verdict are those of a run without any log, and nothing is said.
TEST(SupportLog, ALogThatCannotBeWrittenChangesNothingInTheWindow) {
    TemporaryFolder folder;
    std::ofstream(folder.Path() / "state") << "a file, not a folder\n";
    FolderSupportLog unwritable(folder.Path() / "state" / "logs", kAbout);
    const std::vector<std::string> output = {"avrdude: 20480 bytes of flash verified\r\n"};
    OneRun logged, plain;
    logged.Go(output, {ExitStatus::Kind::Exited, 0}, unwritable);
    plain.Go(output, {ExitStatus::Kind::Exited, 0}, NoSupportLog());
    EXPECT_EQ(logged.status.lines, plain.status.lines);
    EXPECT_EQ(logged.status.lines.back(), "Done!");
    EXPECT_EQ(logged.bar.position, plain.bar.position);
    EXPECT_EQ(testing::AllBytes(logged.log), testing::AllBytes(plain.log));
    EXPECT_EQ(RunFiles(folder.Path()).size(), 1u);
}

}  // namespace
}  // namespace zemt
