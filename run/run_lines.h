#pragma once
// The raw log as one run sees it: lines numbered from the line in which the
// run's first output byte lands, so that each run's output is read on its
// own although the log keeps every run.
#include "run/raw_log.h"

namespace zemt {

class RunLines {
public:
    explicit RunLines(const RawLog& log) : log_(log), origin_(log.FinishedLineCount()) {}

    long Count() const {
        const size_t total = log_.LineCount();
        return total > origin_ ? static_cast<long>(total - origin_) : 0;
    }
    // True once line k's line break has arrived.
    bool IsFinished(long k) const { return k >= 0 && origin_ + static_cast<size_t>(k) < log_.FinishedLineCount(); }
    // Line k in place (or in scratch); empty for a negative number and at or past the count.
    std::string_view LineView(long k, Text& scratch) const {
        return k < 0 ? std::string_view() : log_.LineView(origin_ + static_cast<size_t>(k), scratch);
    }

private:
    const RawLog& log_;
    size_t origin_;
};

}  // namespace zemt
