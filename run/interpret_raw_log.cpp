#include "run/interpret_raw_log.h"

#include <cctype>
#include <string>

namespace zemt {

const Text kVerifyingLine = "Verifying ...";

namespace {

constexpr long kErrorLine = 9;
const Text kErrorWords = "avrdude: error";
// A progress line: the stage word, a blank, then the bar.
const Text kWritingHead = "Writing |";
const Text kReadingHead = "Reading |";

constexpr long kProgressHeadLength = 10;
constexpr int kPercentPerMark = 2;
constexpr int kResetAbove = 98;

// Exact, byte for byte; a line shorter than the word never matches.
bool StartsWith(const Text& line, const Text& word) { return line.compare(0, word.size(), word) == 0; }

// The bar field shows the line after its head; the bar counts its marks.
// The write's end leaves the bar at 0 for the reading stage.
void FollowProgressLine(const Text& line, bool resetWhenFull, RunControls& controls) {
    const long length = static_cast<long>(line.size());
    controls.barField.SetText(Copy(line, kProgressHeadLength + 1, length));
    const int position = ClampToBar(static_cast<int>((length - kProgressHeadLength) * kPercentPerMark));
    SetBarPosition(controls.bar, resetWhenFull && position > kResetAbove ? 0 : position);
}

// A progress line moves its stage on; a stage's first line adds its status line.
void ReadProgress(const Text& line, RunControls& controls, RunReading& reading) {
    using Stage = RunReading::Stage;
    if (StartsWith(line, kWritingHead)) {
        if (reading.stage == Stage::BeforeWriting) controls.statusLog.AppendLine(WritingLine(reading.announcedBytes));
        if (reading.stage != Stage::Reading) reading.stage = Stage::Writing;
        FollowProgressLine(line, true, controls);
    } else if (StartsWith(line, kReadingHead) && reading.stage != Stage::BeforeWriting) {
        // A reading line before the write (6.3 reads the signature so) is no verification.
        if (reading.stage == Stage::Writing) controls.statusLog.AppendLine(kVerifyingLine);
        reading.stage = Stage::Reading;
        FollowProgressLine(line, false, controls);
    }
}

long DigitsAt(const Text& text, size_t at, size_t& end) {
    end = at;
    long value = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && value < 1'000'000'000)
        value = value * 10 + (text[end++] - '0');
    return end > at ? value : -1;
}

bool HasAt(const Text& text, size_t at, const Text& word) { return text.compare(at, word.size(), word) == 0; }

}  // namespace

Text WritingLine(long announcedBytes) {
    if (announcedBytes < 0) return "Writing firmware ...";
    return "Writing firmware (" + std::to_string(announcedBytes) + " bytes):";
}

long AnnouncedWriteBytes(const Text& line) {
    if (StartsWith(line, kWritingHead)) return -1;
    static const Text word = "riting ";  // after a "w" or a "W"
    for (size_t at = line.find(word); at != Text::npos; at = line.find(word, at + 1)) {
        // The whole word: a "w" or "W" that starts it, right before.
        if (at == 0 || std::tolower(static_cast<unsigned char>(line[at - 1])) != 'w') continue;
        if (at >= 2 && std::isalpha(static_cast<unsigned char>(line[at - 2]))) continue;
        const size_t from = at + word.size();
        size_t end = 0;
        if (HasAt(line, from, "flash (")) {  // 6.3
            const long bytes = DigitsAt(line, from + 7, end);
            if (bytes >= 0 && HasAt(line, end, " bytes)")) return bytes;
        } else {
            const long bytes = DigitsAt(line, from, end);  // 7.x, 8.x
            if (bytes >= 0 && (HasAt(line, end, " bytes flash") || HasAt(line, end, " bytes to flash"))) return bytes;
        }
    }
    return -1;
}

void InterpretRawLog(const RunLines& lines, RunControls& controls, RunReading& reading, RunVerdict& verdict) {
    const long last = lines.Count() - 1;
    controls.lineIndexField.SetText(std::to_string(last));

    for (long k = reading.nextLine; k <= last; ++k) {
        const Text line = lines.Line(k);
        // The unfinished last line is read again when it grows; what needs a
        // whole line waits for its line break.
        if (lines.IsFinished(k)) {
            reading.nextLine = k + 1;
            if (k == kErrorLine && StartsWith(line, kErrorWords)) verdict.ToolReportedFailure(lines);
            const long announced = AnnouncedWriteBytes(line);
            if (announced >= 0 && reading.stage == RunReading::Stage::BeforeWriting) reading.announcedBytes = announced;
        }
        ReadProgress(line, controls, reading);
    }

    // A full bar left by an earlier run starts this one at 0; the reading
    // stage keeps its full bar.
    if (reading.stage != RunReading::Stage::Reading && controls.bar.Position() > kResetAbove)
        SetBarPosition(controls.bar, 0);
}

}  // namespace zemt
