/*
 * Turns one run's record into a text file in a folder and then thins that folder out. Keep drives
 * it: it makes the folder, builds a name from the start time, writes the header and raw output,
 * and deletes the oldest run files beyond kKeptRuns. Names and header times both pass through the
 * calendar function given at construction, and nothing that goes wrong here reaches the caller.
 */
#include "run/run_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "run/windows_command_line.h"

namespace zemt {

namespace {

constexpr char kFilePrefix[] = "run-";
constexpr char kFileSuffix[] = ".log";

// Pruning deletes only what passes here, so subfolders and files with other names are neither
// counted nor removed.
bool IsRunFile(const std::filesystem::directory_entry& entry) {
    const Text name = entry.path().filename().string();
    return entry.is_regular_file() && name.starts_with(kFilePrefix) && name.ends_with(kFileSuffix);
}

}  // namespace

std::tm UtcCalendarTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Floor, unlike a plain cast, rounds down before 1970 too, so the time of day is never
    // negative.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(when - day)};
    std::tm utc{};
    // std::tm counts years from 1900 and months and days of the year from 0: 1 March 2024 gives
    // 124, 2 and 60.
    utc.tm_year = static_cast<int>(date.year()) - 1900;
    utc.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    utc.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    utc.tm_hour = static_cast<int>(time.hours().count());
    utc.tm_min = static_cast<int>(time.minutes().count());
    utc.tm_sec = static_cast<int>(time.seconds().count());
    utc.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    utc.tm_yday = static_cast<int>((day - sys_days{date.year() / January / 1}).count());
    return utc;
}

Text FolderRunLog::Formatted(std::chrono::system_clock::time_point when, const char* format) const {
    const std::tm calendar = calendar_(when);
    char text[64];
    return Text(text, std::strftime(text, sizeof text, format, &calendar));
}

// Names sort as the runs happened: the start time, to the millisecond.
Text FolderRunLog::FileNameFor(std::chrono::system_clock::time_point when) const {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char fraction[8];
    // Padded to three digits so that text order is number order: 7 ms becomes "-007", which sorts
    // before "-012".
    std::snprintf(fraction, sizeof fraction, "-%03d", static_cast<int>(milliseconds));
    return kFilePrefix + Formatted(when, "%Y%m%d-%H%M%S") + fraction;
}

Text DescribeEnd(const ExitStatus& status) {
    switch (status.kind) {
        case ExitStatus::Kind::Exited: return "exit status " + std::to_string(status.code);
        case ExitStatus::Kind::Signalled: return "ended by signal " + std::to_string(status.code);
        case ExitStatus::Kind::Unknown: break;
    }
    return "end unknown";
}

Text FolderRunLog::FormatRunRecord(const RunRecord& record) const {
    Text header = "ZEMT Riro Firmware Updater: one run of avrdude\n";
    header += "Command: " + WindowsCommandLine(record.arguments) + "\n";
    header += "Started: " + Formatted(record.started, "%Y-%m-%d %H:%M:%S %z") + "\n";
    header += "Ended: " + record.outcome + "\n";
    header += "Output (" + std::to_string(record.output.size()) + " bytes, exactly as printed):\n\n";
    return header + record.output;
}

void FolderRunLog::Keep(const RunRecord& record) noexcept {
    try {
        std::error_code error;
        // The error_code overload reports a failure without throwing; a folder that already exists
        // is no error.
        std::filesystem::create_directories(folder_, error);
        if (error) return;
        // Two runs in one millisecond: a sequence number keeps their order.
        const Text stem = FileNameFor(record.started);
        std::filesystem::path path;
        for (int k = 0; k < 100; ++k) {
            char sequence[8];
            std::snprintf(sequence, sizeof sequence, "-%02d", k);
            path = folder_ / (stem + sequence + kFileSuffix);
            if (!std::filesystem::exists(path, error)) break;
        }
        {
            // Binary mode keeps Windows from widening line feeds, so the output matches the byte
            // count in its header. The block closes the file before the folder is listed.
            std::ofstream out(path, std::ios::binary);
            out << FormatRunRecord(record);
            if (!out) return;
        }
        std::vector<std::filesystem::path> runs;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
            if (IsRunFile(entry)) runs.push_back(entry.path());
        if (runs.size() <= kKeptRuns) return;
        std::sort(runs.begin(), runs.end());
        // The sorted names put the oldest first: with 23 files, k runs over 0, 1 and 2, and the
        // newest 20 stay.
        for (size_t k = 0; k + kKeptRuns < runs.size(); ++k) std::filesystem::remove(runs[k], error);
    } catch (...) {
        // A log is a help for support, never a reason for a run to change.
    }
}

// A null log is allowed and records nothing.
void KeepNotStarted(RunLog* log, const std::vector<Text>& arguments, const Text& reason) {
    if (log) log->Keep({arguments, std::chrono::system_clock::now(), "not started: " + reason, {}});
}

}  // namespace zemt
