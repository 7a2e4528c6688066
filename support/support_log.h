#pragma once
// A log of every run, kept for support: which updater on which system, the
// firmware file, the command line, when the run started and ended, how
// avrdude ended, the status lines the user saw and avrdude's output, one file
// per run in a folder that keeps the newest ones only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "ports/platform_ports.h"
#include "command/windows_command_line.h"

namespace zemt {

// The firmware file a run flashes, as it was checked.
struct FirmwareFacts {
    Text path;  // full path
    uint64_t size = 0;
    Text sha256;  // lower-case hex
    // The image handed to avrdude in its place: its name, size and SHA-256;
    // empty when none was made.
    Text handedName;
    uint64_t handedSize = 0;
    Text handedSha256;
};

// Bytes kept where they lie, read piece by piece with no copy: the raw log's.
class OutputBytes {
public:
    using PieceVisit = std::function<void(std::string_view)>;
    // The bytes from..to, up to the end of what there is.
    virtual void VisitPieces(size_t from, size_t to, const PieceVisit& visit) const = 0;

protected:
    ~OutputBytes() = default;
};

// A run's output where it lies in the raw log: read in place, never copied.
struct RunOutput {
    const OutputBytes* bytes = nullptr;
    size_t from = 0, to = 0;
    size_t Size() const { return to - from; }
};

struct RunRecord {
    std::vector<Text> arguments;
    std::chrono::system_clock::time_point started, ended;
    std::chrono::steady_clock::duration length{};  // from a steady clock: never less than zero
    Text outcome;                                  // how the child ended, in words
    FirmwareFacts firmware;                        // empty path: none was checked
    std::vector<Text> statusLines;                 // the run's lines, as the window showed them
    RunOutput output;                              // the run's raw output, byte for byte
    Text programmer;                               // the programmer watch's line at the click; empty: none
    Text settingsCopy;  // where the device's settings read before this update are kept, with their SHA-256
};

// How a run ended, for its record.
Text DescribeEnd(const ExitStatus& status);

// A moment in UTC, as the calendar shows it, on every system.
std::tm UtcCalendarTime(std::chrono::system_clock::time_point when);
// "2026-12-16T21:07:48Z": ISO 8601 in UTC.
Text IsoUtcTime(std::chrono::system_clock::time_point when);

class SupportLog {
public:
    virtual ~SupportLog() = default;
    // Never throws, and never says a word: a log that cannot be written is
    // skipped, and the run and its verdict stay as they are.
    virtual void Keep(const RunRecord& record) noexcept = 0;
    // Where a copy of what an update read first was kept: its full path, or
    // why none was (a copy that could not be written whole is removed). Both
    // empty where no log is kept at all.
    struct ReadCopy {
        Text path;
        Text problem;
    };
    // Keeps a copy of what the device held, as read at an update's start,
    // in Intel HEX, under its name ("settings": a lower-case word of the
    // code's own, never one from outside).
    virtual ReadCopy KeepReadCopy(std::string_view name, std::chrono::system_clock::time_point started,
                                  std::string_view hex) noexcept {
        (void)name;
        (void)started;
        (void)hex;
        return {};
    }
};

// Where no support log is kept: every record is let go.
SupportLog& NoSupportLog();

// A run that never started: its record holds the reason and no output.
void KeepNotStarted(SupportLog& log, const std::vector<Text>& arguments, const Text& reason,
                    const FirmwareFacts& firmware = {}, const std::vector<Text>& statusLines = {},
                    const Text& programmer = {});

// One file per run in a folder, made when first needed and the user's alone
// (on POSIX 0700, its files 0600, whatever the umask), named after the
// run's start in UTC so that the names sort in run order in every time zone;
// only the newest files are kept. So are the copies of what updates read
// first, one a file ("settings-<start>.hex"), the newest kKeptRuns of each name. Each file holds a header, a blank
// line, then the output exactly as avrdude printed it: all of it up to kKeptOutput, else its first and last halves of
// that with a line between them that says how many bytes were left out.
class FolderSupportLog : public SupportLog {
public:
    static constexpr size_t kKeptRuns = 20;
    static constexpr size_t kKeptOutput = 8u << 20;
    // about: the updater's version and the system it runs on, for every record.
    FolderSupportLog(std::filesystem::path folder, Text about) : folder_(std::move(folder)), about_(std::move(about)) {}
    void Keep(const RunRecord& record) noexcept override;
    ReadCopy KeepReadCopy(std::string_view name, std::chrono::system_clock::time_point started,
                          std::string_view hex) noexcept override;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    Text about_;
};

}  // namespace zemt
