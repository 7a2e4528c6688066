#pragma once
// A log of every run, kept for support: the command line, the start time,
// the exit status and avrdude's whole output of that run, one file per run
// in a folder that keeps the newest ones only.
#include <chrono>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <vector>

#include "common/text.h"
#include "run/child_process.h"

namespace zemt {

struct RunRecord {
    std::vector<Text> arguments;
    std::chrono::system_clock::time_point started;
    Text outcome;  // how the child ended, in words
    Text output;   // the run's raw output, byte for byte
};

// How a run ended, for its record.
Text DescribeEnd(const ExitStatus& status);

// A moment as the calendar of the user's clock shows it. Only the platform
// knows the time zone.
using CalendarTime = std::tm (*)(std::chrono::system_clock::time_point);

// The same moment in UTC, on every system.
std::tm UtcCalendarTime(std::chrono::system_clock::time_point when);

class RunLog {
public:
    virtual ~RunLog() = default;
    // Never throws, and never says a word: a log that cannot be written is
    // skipped, and the run and its verdict stay as they are.
    virtual void Keep(const RunRecord& record) noexcept = 0;
};

// A run that never started: its record holds the reason and no output.
void KeepNotStarted(RunLog* log, const std::vector<Text>& arguments, const Text& reason);

// One file per run in a folder, made when first needed; only the newest
// files are kept. Each file holds a few header lines, a blank line, then the
// output exactly as avrdude printed it.
class FolderRunLog : public RunLog {
public:
    static constexpr size_t kKeptRuns = 20;
    FolderRunLog(std::filesystem::path folder, CalendarTime calendar)
        : folder_(std::move(folder)), calendar_(calendar) {}
    void Keep(const RunRecord& record) noexcept override;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    Text Formatted(std::chrono::system_clock::time_point when, const char* format) const;
    Text FileNameFor(std::chrono::system_clock::time_point when) const;
    Text FormatRunRecord(const RunRecord& record) const;

    std::filesystem::path folder_;
    CalendarTime calendar_;
};

}  // namespace zemt
