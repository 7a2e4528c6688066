#include "run/interpret_raw_log.h"

#include <cctype>
#include <string>

#include "run/counts.h"
#include "run/progress_line.h"

namespace zemt {

const Text kVerifyingLine = "Verifying ...";
const Text kConnectionLostLine =
    "The connection to the programmer was lost. avrdude is ending its run; wait for its verdict.";

namespace {

// The run's tenth line, counted from 0: the one line read by where it stands.
constexpr long kErrorLine = 9;
constexpr std::string_view kErrorWords = "avrdude: error";
constexpr int kPercentPerMark = 2;
constexpr int kResetAbove = 98;

// The marks right after the head. Only they count: a bar that an error cut
// short ("###-----" or "###avrdude: error") shows how far the stage got.
long MarksOf(std::string_view line) {
    long marks = 0;
    for (size_t at = kProgressHeadLength; at < line.size() && line[at] == '#'; ++at) ++marks;
    return marks;
}

// The bar field shows the line after its head; the bar counts its marks.
// The write's end leaves the bar at 0 for the reading stage.
void FollowProgressLine(std::string_view line, bool resetWhenFull, RunControls& controls) {
    const long length = static_cast<long>(line.size());
    controls.barField.SetText(Copy(Text(line), kProgressHeadLength + 1, length));
    const long position = MarksOf(line) * kPercentPerMark;
    SetBarPosition(controls.bar, resetWhenFull && position > kResetAbove ? 0 : static_cast<int>(position));
}

// A progress line moves its stage on; a stage's first line adds its status
// line. Any other line changes nothing. Once a failure has been seen, no new
// stage begins: avrdude 6.3 and 7.1 go on to verify a write that failed.
void ReadProgress(std::string_view line, bool failureSeen, RunControls& controls, RunReading& reading) {
    using Stage = RunReading::Stage;
    const bool isWriting = StartsWith(line, kWritingHead), isReading = StartsWith(line, kReadingHead);
    const bool beginsStage =
        (isWriting && reading.stage == Stage::BeforeWriting) || (isReading && reading.stage == Stage::Writing);
    if (failureSeen && beginsStage) return;
    if (isWriting) {
        if (reading.stage == Stage::BeforeWriting) controls.statusLog.AppendLine(WritingLine(reading.announcedBytes));
        if (reading.stage != Stage::Reading) reading.stage = Stage::Writing;
        FollowProgressLine(line, true, controls);
    } else if (isReading && reading.stage != Stage::BeforeWriting) {
        // A reading line before the write (6.3 reads the signature so) is no verification.
        if (reading.stage == Stage::Writing) controls.statusLog.AppendLine(kVerifyingLine);
        reading.stage = Stage::Reading;
        FollowProgressLine(line, false, controls);
    }
}

bool HasAt(std::string_view text, size_t at, std::string_view word) {
    return at <= text.size() && text.substr(at, word.size()) == word;
}

}  // namespace

Text WritingLine(long announcedBytes) {
    if (announcedBytes < 0) return "Writing firmware ...";
    return "Writing firmware (" + std::to_string(announcedBytes) + " bytes):";
}

long AnnouncedWriteBytes(std::string_view line) {
    if (StartsWith(line, kWritingHead)) return -1;
    static constexpr std::string_view word = "riting ";  // after a "w" or a "W"
    for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
        // The whole word: a "w" or "W" that starts it, right before.
        if (at == 0 || std::tolower(static_cast<unsigned char>(line[at - 1])) != 'w') continue;
        if (at >= 2 && std::isalpha(static_cast<unsigned char>(line[at - 2]))) continue;
        const size_t from = at + word.size();
        size_t end = 0;
        if (HasAt(line, from, "flash (")) {  // 6.3
            const long bytes = CountAt(line, from + 7, end);
            if (bytes >= 0 && HasAt(line, end, " bytes)")) return bytes;
        } else {
            const long bytes = CountAt(line, from, end);  // 7.x, 8.x
            if (bytes >= 0 && (HasAt(line, end, " bytes flash") || HasAt(line, end, " bytes to flash"))) return bytes;
        }
    }
    return -1;
}

void InterpretRawLog(const RunLines& lines, RunControls& controls, RunReading& reading, RunVerdict& verdict) {
    const long last = lines.Count() - 1;
    controls.lineIndexField.SetText(std::to_string(last));

    for (long k = reading.nextLine; k <= last; ++k) {
        // The unfinished last line is read again when it grows; what needs a
        // whole line waits for its line break. Lines are looked at in place.
        const bool finished = lines.IsFinished(k);
        Text scratch;
        const std::string_view line = lines.LineView(k, scratch);
        // A failure counts from the lines before this one: a progress line
        // that 6.3 ends with its error gives the same stage and bar whether
        // it is read whole or mark by mark, as it arrives.
        const bool failureSeen = reading.report.cause != FailureCause::Unknown || verdict.FailureShown();
        if (finished) {
            reading.nextLine = k + 1;
            reading.report.Read(line);
            // avrdude 6.3 on Windows puts its "no USB device" error on this
            // line, before any line names a cause the report knows.
            if (k == kErrorLine && StartsWith(line, kErrorWords)) verdict.ToolReportedFailure(reading.report);
            if (reading.stage == RunReading::Stage::BeforeWriting) {
                Text withoutName;
                const long announced = AnnouncedWriteBytes(WithoutName(line, reading.report.echoedName, withoutName));
                if (announced >= 0) reading.announcedBytes = announced;
            }
        }
        ReadProgress(line, failureSeen, controls, reading);
        // After the stage a 6.3 progress line that ends in the error opens;
        // never behind a verdict already shown.
        if (reading.report.cause == FailureCause::ConnectionLost && !reading.connectionLostSaid &&
            !verdict.FailureShown()) {
            reading.connectionLostSaid = true;
            controls.statusLog.AppendLine(kConnectionLostLine);
        }
    }

    // A full bar left by an earlier run starts this one at 0; the reading
    // stage keeps its full bar.
    if (reading.stage != RunReading::Stage::Reading && controls.bar.Position() > kResetAbove)
        SetBarPosition(controls.bar, 0);
}

void FinishReading(const RunLines& lines, RunReading& reading) {
    Text scratch;
    for (long k = reading.nextLine; k < lines.Count(); ++k) reading.report.Read(lines.LineView(k, scratch));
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
