/*
 * Decides whether closing the window may stop a run: the run reports silence and output, the
 * window reports closes, and StopWanted gives the result.
 */
#include "run/run_stop.h"

#include <string>

namespace zemt {

const Text kCloseAgainLine = "Close again to stop avrdude. The ZEMT Riro will then need a new update before it starts.";
const Text kStoppedStep = "Unplug the programmer, plug it in again, and run the update again.";

Text StoppedReason(std::chrono::milliseconds silence) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
    return "avrdude printed nothing for " + std::to_string(seconds) + " s and was stopped.";
}

RunStop::CloseAnswer RunStop::Close() {
    // Tested before the silence, because OutputCame clears silent_ but leaves a stop already
    // granted standing.
    if (stopWanted_) return CloseAnswer::Stopping;
    if (!silent_) return CloseAnswer::Held;
    const auto now = now_();
    // A close 31 s after the first counts as a new first ask.
    if (askedAt_ && now - *askedAt_ <= kSecondCloseWithin) {
        stopWanted_ = true;
        return CloseAnswer::Stopping;
    }
    askedAt_ = now;
    return CloseAnswer::Asked;
}

void RunStop::Reset() {
    silent_ = false;
    stopWanted_ = false;
    askedAt_.reset();
}

void RunStop::OutputCame() {
    silent_ = false;
    askedAt_.reset();
}

}  // namespace zemt
