#include "run/interpret_raw_log.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "run/counts.h"
#include "run/progress_line.h"
#include "settings/device_settings.h"

namespace zemt {

Text ReadingSettingsLine() { return Say(Message::ReadingSettings, {{"bytes", std::to_string(kEepromBytes)}}); }

namespace {

// The run's tenth line, counted from 0: the one line read by where it stands.
constexpr long kErrorLine = 9;
constexpr std::string_view kErrorWords = "avrdude: error";
constexpr int kPercentPerMark = 2;

// The marks right after the head. Only they count: a bar that an error cut
// short ("###-----" or "###avrdude: error") shows how far the stage got.
long MarksOf(std::string_view line) {
    long marks = 0;
    for (size_t at = kProgressHeadLength; at < line.size() && line[at] == '#'; ++at) ++marks;
    return marks;
}

// The share of the whole update's bar that each stage fills, in the order
// the stages come: the settings' read, the flash's write and verification,
// then the settings' check where the run makes it. The fuse's runs take no
// time worth a share. The bar so fills once, from 0 to 100, and never goes
// back.
struct BarShare {
    int from, to;
};
BarShare ShareOf(RunReading::Stage stage, const RunPurpose& purpose) {
    using Stage = RunReading::Stage;
    const bool withSettings = purpose.VerifiesSettings();
    switch (stage) {
        case Stage::ReadingSettings: return {0, 5};
        case Stage::Writing: return {5, withSettings ? 52 : 55};
        case Stage::Reading: return {withSettings ? 52 : 55, withSettings ? 94 : 100};
        case Stage::VerifyingSettings: return {94, 100};
        case Stage::BeforeWriting:
        case Stage::PuttingTheFuseBack: break;
    }
    return {0, 0};
}

// The bar field shows the line after its head; the bar counts its marks,
// within its stage's share of the whole update.
void FollowProgressLine(std::string_view line, const RunReading& reading, RunControls& controls) {
    const long length = static_cast<long>(line.size());
    controls.edit4.SetText(Copy(Text(line), kProgressHeadLength + 1, length));
    const long percent = std::min<long>(MarksOf(line) * kPercentPerMark, 100);
    const BarShare share = ShareOf(reading.stage, reading.purpose);
    SetBarPosition(controls.bar, static_cast<int>(share.from + percent * (share.to - share.from) / 100));
}

// What the lines before the one being read said: a progress line then
// gives the same stage whether it is read whole or as it arrives, head first.
struct LinesBefore {
    bool failureSeen;    // no stage begins after a failure
    bool flashVerified;  // the settings' check follows a verified flash
};

// The stage a progress line begins, with its status line; none when it
// goes on with the stage it is in. A reading line before the write (6.3
// reads the signature so) is no verification; the settings are checked
// only after the flash was reported verified. A fuse run has no stage.
std::optional<RunReading::Stage> StageBegun(bool isWriting, bool isReading, bool flashVerified,
                                            const RunReading& reading) {
    using Stage = RunReading::Stage;
    using Kind = RunPurpose::Kind;
    if (reading.purpose.kind == Kind::FuseWrite) return std::nullopt;
    if (reading.purpose.kind == Kind::ReadFirst)
        return isReading && reading.stage == Stage::BeforeWriting ? std::optional(Stage::ReadingSettings)
                                                                  : std::nullopt;
    switch (reading.stage) {
        case Stage::BeforeWriting: return isWriting ? std::optional(Stage::Writing) : std::nullopt;
        case Stage::Writing: return isReading ? std::optional(Stage::Reading) : std::nullopt;
        case Stage::Reading:
            if (isReading && reading.purpose.VerifiesSettings() && flashVerified) return Stage::VerifyingSettings;
            return std::nullopt;
        case Stage::ReadingSettings:
        case Stage::VerifyingSettings:
        case Stage::PuttingTheFuseBack: return std::nullopt;
    }
    return std::nullopt;
}

// The fuse is put back after the last report it waits for: the settings
// checked where the run checks them, else the flash verified. Decided from
// finished lines alone, so it comes alike however the output is cut.
bool FuseGoesBackNow(const RunReading& reading, bool failureSeen) {
    // Only a flash run has a fuse to put back.
    if (!reading.purpose.after.fuseBack || failureSeen || reading.stage == RunReading::Stage::PuttingTheFuseBack)
        return false;
    return reading.report.verifiedBytes > 0 &&
           (!reading.purpose.VerifiesSettings() || reading.report.eepromVerifiedBytes > 0);
}

Text StageLine(RunReading::Stage stage, const RunReading& reading) {
    using Stage = RunReading::Stage;
    switch (stage) {
        case Stage::Writing: return WritingLine(reading.announcedBytes);
        case Stage::Reading: return Say(Message::Verifying);
        case Stage::ReadingSettings: return ReadingSettingsLine();
        case Stage::VerifyingSettings: return Say(Message::VerifyingSettings);
        case Stage::PuttingTheFuseBack: return Say(Message::PuttingTheFuseBack);
        case Stage::BeforeWriting: break;
    }
    return {};
}

// A progress line moves its stage on; a stage's first line adds its status
// line. Any other line changes nothing. Once a failure has been seen, no new
// stage begins: avrdude 6.3 and 7.1 go on to verify a write that failed.
// A line that began a stage begins no other, however often it is read as
// it grows: two stages begin with reading lines.
void ReadProgress(std::string_view line, long index, LinesBefore before, RunControls& controls, RunReading& reading) {
    using Stage = RunReading::Stage;
    const bool isWriting = StartsWith(line, kWritingHead), isReading = StartsWith(line, kReadingHead);
    if (!isWriting && !isReading) return;
    const auto begun =
        index == reading.stageLine ? std::nullopt : StageBegun(isWriting, isReading, before.flashVerified, reading);
    if (begun) {
        if (before.failureSeen) return;
        reading.stage = *begun;
        reading.stageLine = index;
        controls.statusLog.AppendLine(StageLine(*begun, reading));
    }
    const bool inWrite = reading.stage == Stage::Writing;
    const bool inRead = reading.stage == Stage::Reading || reading.stage == Stage::ReadingSettings ||
                        reading.stage == Stage::VerifyingSettings;
    if ((isWriting && inWrite) || (isReading && inRead)) FollowProgressLine(line, reading, controls);
}

bool HasAt(std::string_view text, size_t at, std::string_view word) {
    return at <= text.size() && text.substr(at, word.size()) == word;
}

}  // namespace

Text WritingLine(long announcedBytes) {
    if (announcedBytes < 0) return Say(Message::WritingFirmware);
    return Say(Message::WritingFirmwareBytes, {{"bytes", std::to_string(announcedBytes)}});
}

long AnnouncedWriteBytes(std::string_view line) {
    static constexpr std::string_view memory = "flash";
    // A progress line announces nothing, whatever follows its head: so a
    // line reads alike whether it arrives whole or the head comes first.
    if (IsProgressLine(line)) return -1;
    static constexpr std::string_view word = "riting ";  // after a "w" or a "W"
    for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
        // The whole word: a "w" or "W" that starts it, right before.
        if (at == 0 || std::tolower(static_cast<unsigned char>(line[at - 1])) != 'w') continue;
        if (at >= 2 && std::isalpha(static_cast<unsigned char>(line[at - 2]))) continue;
        const size_t from = at + word.size();
        size_t end = 0;
        if (HasAt(line, from, memory) && HasAt(line, from + memory.size(), " (")) {  // 6.3
            const long bytes = CountAt(line, from + memory.size() + 2, end);
            if (bytes >= 0 && HasAt(line, end, " bytes)")) return bytes;
        } else {
            const long bytes = CountAt(line, from, end);  // 7.x, 8.x
            if (bytes < 0) continue;
            if (HasAt(line, end, " bytes ") && HasAt(line, end + 7, memory)) return bytes;
            if (HasAt(line, end, " bytes to ") && HasAt(line, end + 10, memory)) return bytes;
        }
    }
    return -1;
}

void InterpretRawLog(const RunLines& lines, RunControls& controls, RunReading& reading, RunVerdict& verdict) {
    const long last = lines.Count() - 1;
    controls.edit2.SetText(std::to_string(last));

    for (long k = reading.nextLine; k <= last; ++k) {
        // The unfinished last line is read again when it grows; what needs a
        // whole line waits for its line break. Lines are looked at in place.
        const bool finished = lines.IsFinished(k);
        Text scratch;
        const std::string_view line = lines.LineView(k, scratch);
        // The report counts from the lines before this one: a progress line
        // that 6.3 ends with its error, or one that says a count, gives the
        // same stage and bar whether it is read whole or mark by mark.
        const LinesBefore before{.failureSeen = reading.report.cause != FailureCause::Unknown || verdict.FailureShown(),
                                 .flashVerified = reading.report.verifiedBytes > 0};
        if (finished) {
            reading.nextLine = k + 1;
            reading.report.Read(line, reading.purpose);
            // avrdude 6.3 on Windows puts its "no USB device" error on this
            // line, before any line names a cause the report knows.
            if (k == kErrorLine && StartsWith(line, kErrorWords)) verdict.ToolReportedFailure(reading.report);
            if (reading.stage == RunReading::Stage::BeforeWriting) {
                Text withoutName;
                const long announced = AnnouncedWriteBytes(WithoutName(line, reading.report.echoedName, withoutName));
                if (announced >= 0) reading.announcedBytes = announced;
            }
        }
        ReadProgress(line, k, before, controls, reading);
        if (finished && FuseGoesBackNow(reading, before.failureSeen || reading.report.cause != FailureCause::Unknown)) {
            reading.stage = RunReading::Stage::PuttingTheFuseBack;
            controls.statusLog.AppendLine(Say(Message::PuttingTheFuseBack));
        }
        // After the stage a 6.3 progress line that ends in the error opens;
        // never behind a verdict already shown.
        if (reading.report.cause == FailureCause::ConnectionLost && !reading.connectionLostSaid &&
            !verdict.FailureShown()) {
            reading.connectionLostSaid = true;
            controls.statusLog.AppendLine(Say(Message::ConnectionLostMidRun));
        }
    }
}

void FinishReading(const RunLines& lines, RunReading& reading) {
    Text scratch;
    for (long k = reading.nextLine; k < lines.Count(); ++k)
        reading.report.Read(lines.LineView(k, scratch), reading.purpose);
    reading.nextLine = lines.Count();
    for (long k = lines.Count() - 1; k >= 0; --k) {
        std::string_view line = WithoutProgressMarks(lines.LineView(k, scratch));
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
        if (line.empty() || IsFarewellOrNote(line)) continue;
        reading.report.lastWords = Text(line);
        break;
    }
}

}  // namespace zemt
