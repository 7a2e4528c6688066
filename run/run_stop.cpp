/*
 * Turns closes during an announced silence into a stop request, which then stands until Reset,
 * even if output comes again.
 */
#include "run/run_stop.h"

#include <string>

#include "words/catalogue.h"

namespace zemt {

Text StoppedReason(std::chrono::milliseconds silence) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
    return Say(Message::Stopped, {{"seconds", std::to_string(seconds)}});
}

RunStop::CloseAnswer RunStop::Close() {
    if (stopWanted_) return CloseAnswer::Stopping;
    if (!silent_) return CloseAnswer::Held;
    const auto now = now_();
    if (askedAt_ && now - *askedAt_ <= kSecondCloseWithin) {
        stopWanted_ = true;
        return CloseAnswer::Stopping;
    }
    // A late close asks anew: closes at 0 s, 31 s and 40 s answer Asked, Asked, Stopping.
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
