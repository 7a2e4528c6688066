#pragma once
// The raw log's text as the tests read it: copies, which the updater itself
// never makes of a log that may be any size.
#include <cstddef>

#include "run/raw_log.h"
#include "support/support_log.h"

namespace zemt::testing {

// The bytes of an output, from..to.
inline Text OutputText(const RunOutput& output) {
    Text text;
    if (output.bytes) output.bytes->VisitPieces(output.from, output.to, [&](std::string_view piece) { text += piece; });
    return text;
}
// The whole log.
inline Text AllBytes(const RawLog& log) { return OutputText({&log, 0, log.Size()}); }
// Line k as the log reads it, copied.
inline Text LineAt(const RawLog& log, size_t k) {
    Text scratch;
    return Text(log.LineView(k, scratch));
}

}  // namespace zemt::testing
