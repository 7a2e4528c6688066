#include "run/interpret_raw_log.h"

#include <string>

namespace zemt {

namespace {

constexpr long kErrorLine = 9;
const Text kErrorWords = "avrdude: error";
const Text kWritingWord = "Writing";
const Text kReadingWord = "Reading";
const Text kWritingStatus = "Writing firmware ";
const Text kVerifyingStatus = "Verifying ...";

constexpr long kWritingAfterLine = 10;
constexpr long kReadingAfterLine = 55;
constexpr long kProgressHeadLength = 10;
constexpr int kPercentPerMark = 2;
constexpr int kStageStartPosition = 2;  // the bar after the first mark of a stage
constexpr int kResetAbove = 98;
constexpr long kQuotePosition = 24;
constexpr long kQuoteLength = 14;

// Exact, byte for byte; a line shorter than the word never matches.
bool StartsWith(const Text& line, const Text& word) {
    return Copy(line, 1, static_cast<long>(word.size())) == word;
}

// Steps (b) and (c) of a stage rule: the bar follows the progress line.
void FollowProgressLine(const Text& line, InterpreterControls& controls) {
    const long length = static_cast<long>(line.size());
    controls.barField.SetText(Copy(line, kProgressHeadLength + 1, length));
    controls.bar.SetPosition(static_cast<int>((length - kProgressHeadLength) * kPercentPerMark));
}

}  // namespace

void InterpretRawLog(const RunLines& lines, InterpreterControls& controls, RunVerdict& verdict) {
    const long last = lines.Count() - 1;
    controls.lineIndexField.SetText(std::to_string(last));

    // Waits for the line's end, so that the reason shown with the failure is the whole message.
    if (lines.IsFinished(kErrorLine) && StartsWith(lines.Line(kErrorLine), kErrorWords))
        verdict.ToolReportedFailure(lines);

    const Text lastLine = lines.Line(last);

    if (last > kWritingAfterLine && StartsWith(lastLine, kWritingWord)) {
        if (controls.bar.Position() == kStageStartPosition)
            controls.statusLog.AppendLine(kWritingStatus +
                                          Copy(lines.Line(last - 2), kQuotePosition, kQuoteLength));
        FollowProgressLine(lastLine, controls);
    }

    if (controls.bar.Position() > kResetAbove) controls.bar.SetPosition(0);

    if (last > kReadingAfterLine && StartsWith(lastLine, kReadingWord)) {
        if (controls.bar.Position() == kStageStartPosition)
            controls.statusLog.AppendLine(kVerifyingStatus);
        FollowProgressLine(lastLine, controls);
    }
    // "Done!" is not read from the output: the run's exit status decides it
    // when the run ends (RunVerdict), since the tool prints its closing line
    // after failures too.
}

}  // namespace zemt
