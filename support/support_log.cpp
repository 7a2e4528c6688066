#include "support/support_log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "command/windows_command_line.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

// These two build each file name and also decide which files count as runs. After a change to
// either, files with the old name are no longer counted or deleted.
constexpr char kFilePrefix[] = "run-";
constexpr char kFileSuffix[] = ".log";

// strftime returns how many characters it wrote, or 0 when the result does not fit, so an
// oversized format gives an empty text. The two formats used here need 15 and 20 characters.
Text Formatted(std::chrono::system_clock::time_point when, const char* format) {
    const std::tm calendar = UtcCalendarTime(when);
    char text[64];
    return Text(text, std::strftime(text, sizeof text, format, &calendar));
}

// Names sort as the runs happened: the start time in UTC, to the millisecond.
Text StartStamp(std::chrono::system_clock::time_point when) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "-%03dZ", static_cast<int>(milliseconds));
    return Formatted(when, "%Y%m%d-%H%M%S") + fraction;
}

Text Duration(std::chrono::steady_clock::duration length) {
    // A negative length is shown as zero. 61234 ms reads "61.234 s" and 5 ms reads "0.005 s".
    const auto milliseconds =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

// A header field on one line whatever it holds: control characters are
// written as escapes ("\n", "\x1B"), so that no name can add a line.
Text OneLine(std::string_view field) {
    Text line;
    line.reserve(field.size());
    for (const char c : field) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character below 0x20. The cast keeps letters beyond ASCII as they are.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            line += c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            line += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            line += escape;
        }
    }
    return line;
}

// A line of the record, said in the language in use; where that is not
// English, its English follows on a line of its own, so that support reads
// every record.
Text RecordLine(const Text& said, const char* indent = "") {
    Text line = indent + OneLine(said) + "\n";
    if (const auto english = EnglishTwin(said); english && *english != said)
        line += indent + Text("[en] ") + OneLine(*english) + "\n";
    return line;
}

Text Header(const RunRecord& record, const Text& about) {
    const FirmwareFacts& firmware = record.firmware;
    Text header = RecordLine(Say(Message::LogTitle));
    header += RecordLine(Say(Message::LogUpdater, {{"about", OneLine(about)}}));
    if (!firmware.path.empty())
        header += RecordLine(
            Say(Message::LogFirmware,
                {{"path", OneLine(firmware.path)}, {"size", std::to_string(firmware.size)}, {"sha", firmware.sha256}}));
    if (!firmware.handedName.empty())
        header += RecordLine(Say(Message::LogHanded, {{"name", OneLine(firmware.handedName)},
                                                      {"size", std::to_string(firmware.handedSize)},
                                                      {"sha", firmware.handedSha256}}));
    if (!record.programmer.empty()) header += RecordLine(Say(Message::LogProgrammer, {{"line", record.programmer}}));
    if (!record.settingsCopy.empty())
        header += RecordLine(Say(Message::LogSettingsCopy, {{"copy", OneLine(record.settingsCopy)}}));
    header += RecordLine(Say(Message::LogCommand, {{"command", OneLine(WindowsCommandLine(record.arguments))}}));
    header += RecordLine(Say(Message::LogStarted, {{"time", IsoUtcTime(record.started)}}));
    header += RecordLine(
        Say(Message::LogFinished, {{"time", IsoUtcTime(record.ended)}, {"duration", Duration(record.length)}}));
    header += RecordLine(Say(Message::LogEnded, {{"outcome", record.outcome}}));
    header += RecordLine(Say(Message::LogStatusLines));
    for (const Text& line : record.statusLines) header += RecordLine(line, "  ");
    const Text size = std::to_string(record.output.Size());
    if (record.output.Size() > FolderSupportLog::kKeptOutput)
        return header +
               RecordLine(Say(Message::LogOutputCut,
                              {{"size", size}, {"half", std::to_string(FolderSupportLog::kKeptOutput / 2)}})) +
               "\n";
    return header + RecordLine(Say(Message::LogOutput, {{"size", size}})) + "\n";
}

// The output from the raw log's own blocks; of a long one, its head and its tail.
void WriteOutput(std::ofstream& out, const RunOutput& output) {
    const auto write = [&](size_t from, size_t to) {
        if (output.bytes)
            output.bytes->VisitPieces(from, to, [&](std::string_view piece) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            });
    };
    if (output.Size() <= FolderSupportLog::kKeptOutput) return write(output.from, output.to);
    const size_t half = FolderSupportLog::kKeptOutput / 2;
    write(output.from, output.from + half);
    out << "\n" << Say(Message::LogLeftOut, {{"count", std::to_string(output.Size() - 2 * half)}}) << "\n";
    write(output.to - half, output.to);
}

}  // namespace

std::tm UtcCalendarTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day stays between 0 and 24 hours even for a
    // moment before 1970.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(when - day)};
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0: December 2026 is stored as 126 and 11.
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

Text IsoUtcTime(std::chrono::system_clock::time_point when) { return Formatted(when, "%Y-%m-%dT%H:%M:%SZ"); }

Text DescribeEnd(const ExitStatus& status) {
    switch (status.kind) {
        case ExitStatus::Kind::Exited: return Say(Message::EndExitStatus, {{"code", std::to_string(status.code)}});
        case ExitStatus::Kind::Signalled: return Say(Message::EndSignal, {{"signal", std::to_string(status.code)}});
        case ExitStatus::Kind::Unknown: break;
    }
    return Say(Message::EndNotKnown);
}

namespace {

// A new file for a start: two in one millisecond get a sequence number that keeps their order.
std::filesystem::path NewFileFor(const std::filesystem::path& folder, const Text& stem, std::string_view suffix) {
    std::error_code error;
    std::filesystem::path path;
    for (int k = 0; k < 100; ++k) {
        char sequence[8];
        std::snprintf(sequence, sizeof sequence, "-%02d", k);
        path = folder / (stem + sequence + Text(suffix));
        if (!std::filesystem::exists(path, error)) break;
    }
    return path;
}

// Only the newest files of a kind stay: their names sort as their starts.
void KeepNewest(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix, size_t count) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const Text name = entry.path().filename().string();
        if (entry.is_regular_file() && name.starts_with(prefix) && name.ends_with(suffix))
            files.push_back(entry.path());
    }
    if (files.size() <= count) return;
    std::sort(files.begin(), files.end());
    for (size_t k = 0; k + count < files.size(); ++k) std::filesystem::remove(files[k], error);
}

constexpr std::string_view kCopySuffix = ".hex";

// The folder made and made the user's alone: what it holds names the
// user's firmware and device.
bool MakePrivateFolder(const std::filesystem::path& folder, std::error_code& error) {
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    return !error;
}

// A new file, readable by the user alone before anything is written to
// it, and written whole; what a full disk cut short is removed, as it would
// tell support less than it seems to.
bool WritePrivateFile(const std::filesystem::path& path, const std::function<void(std::ofstream&)>& write) {
    std::ofstream out(path, std::ios::binary);
    std::error_code error;
    if (out)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, error);
    if (error) out.setstate(std::ios::failbit);
    write(out);
    out.close();
    if (out) return true;
    std::filesystem::remove(path, error);
    return false;
}

Text Utf8(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();  // Text is UTF-8 on every system
    return Text(name.begin(), name.end());
}

}  // namespace

void FolderSupportLog::Keep(const RunRecord& record) noexcept {
    try {
        std::error_code error;
        if (!MakePrivateFolder(folder_, error)) return;
        const auto path = NewFileFor(folder_, kFilePrefix + StartStamp(record.started), kFileSuffix);
        if (!WritePrivateFile(path, [&](std::ofstream& out) {
                out << Header(record, about_);
                WriteOutput(out, record.output);
            }))
            return;
        KeepNewest(folder_, kFilePrefix, kFileSuffix, kKeptRuns);
    } catch (...) {
        // A log is a help for support, never a reason for a run to change.
    }
}

SupportLog::ReadCopy FolderSupportLog::KeepReadCopy(std::string_view name,
                                                    std::chrono::system_clock::time_point started,
                                                    std::string_view hex) noexcept {
    try {
        const Text prefix = Text(name) + "-";
        std::error_code error;
        const Text folder = Utf8(folder_);
        if (!MakePrivateFolder(folder_, error))
            return {{}, Say(Message::CopyFolderNotMade, {{"folder", folder}, {"error", error.message()}})};
        const std::filesystem::path path = NewFileFor(folder_, prefix + StartStamp(started), kCopySuffix);
        if (!WritePrivateFile(path, [&](std::ofstream& out) { out << hex; }))
            return {{}, Say(Message::CopyNotWhole, {{"folder", folder}})};
        KeepNewest(folder_, prefix, kCopySuffix, kKeptRuns);
        return {Utf8(path), {}};
    } catch (...) {
        return {{}, Say(Message::CopyNotWritten)};
    }
}

SupportLog& NoSupportLog() {
    struct NothingKept final : SupportLog {
        void Keep(const RunRecord&) noexcept override {}
    };
    static NothingKept none;
    return none;
}

void KeepNotStarted(SupportLog& log, const std::vector<Text>& arguments, const Text& reason,
                    const FirmwareFacts& firmware, const std::vector<Text>& statusLines, const Text& programmer) {
    const auto now = std::chrono::system_clock::now();
    log.Keep({arguments,
              now,
              now,
              {},
              Say(Message::EndNotStarted, {{"reason", reason}}),
              firmware,
              statusLines,
              {},
              programmer,
              {}});
}

}  // namespace zemt
