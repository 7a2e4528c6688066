#pragma once
// The raw log as one run sees it: lines numbered from the run's first output
// byte, so that each run's output is read on its own although the log keeps
// every run. A line that the last run left unfinished is the last run's: the
// run's first line starts where its own bytes do.
#include "run/raw_log.h"

namespace zemt {

class RunLines {
public:
    explicit RunLines(RawLog& log) : log_(log), origin_(log.FinishedLineCount()), start_(log.Size()) {
        log.EndWriter();
    }

    long Count() const {
        const size_t total = log_.LineCount();
        if (total <= origin_) return 0;
        // The open line holds the last run's bytes alone until this run's come.
        if (log_.FinishedLineCount() == origin_ && log_.Size() == start_) return 0;
        return static_cast<long>(total - origin_);
    }
    // True once line k's line break has arrived.
    bool IsFinished(long k) const { return k >= 0 && origin_ + static_cast<size_t>(k) < log_.FinishedLineCount(); }
    // Line k in place (or in scratch); empty for a negative number and at or
    // past the count: the log's own view from the run's first byte is empty
    // for the last run's open line, and past the log's end.
    std::string_view LineView(long k, Text& scratch) const {
        if (k < 0) return {};
        return log_.LineView(origin_ + static_cast<size_t>(k), scratch, start_);
    }

private:
    const RawLog& log_;
    size_t origin_;  // the log's line that holds the run's first byte
    size_t start_;   // the run's first byte in the log
};

}  // namespace zemt
