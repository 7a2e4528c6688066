#pragma once
// A log of every run, kept for support: the command line, the start time,
// the exit status and avrdude's whole output of that run, one file per run
// in a folder that keeps the newest ones only.
#include <chrono>
#include <cstddef>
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

// The record as its file holds it: a few header lines, a blank line, then
// the output exactly as avrdude printed it.
Text FormatRunRecord(const RunRecord& record);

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
// files are kept.
class FolderRunLog : public RunLog {
public:
    static constexpr size_t kKeptRuns = 20;
    explicit FolderRunLog(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void Keep(const RunRecord& record) noexcept override;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace zemt
