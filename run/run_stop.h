#pragma once
// A close during a run, and when it may stop avrdude. While avrdude prints,
// nothing stops it: a flash is never cut off. Once its silence has been
// said, a first close asks, and a second close soon after stops it.
#include <chrono>
#include <functional>
#include <optional>

#include "common/text.h"

namespace zemt {

// What a run's silence is measured with: the steady clock, or a test's.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// How soon the second close must follow the first to stop avrdude.
constexpr std::chrono::milliseconds kSecondCloseWithin{30'000};
// How long avrdude has to end on the request to end before it is forced.
constexpr std::chrono::milliseconds kStopGrace{2'000};

// "avrdude printed nothing for N s and was stopped."
Text StoppedReason(std::chrono::milliseconds silence);

class RunStop {
public:
    explicit RunStop(SteadyClock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

    enum class CloseAnswer {
        Held,      // avrdude prints, or its silence has not been said: the close waits for the end
        Asked,     // the silence stands: the user is asked to close again
        Stopping,  // a second close soon after: avrdude is stopped
    };
    // The window was asked to close while the run goes on.
    CloseAnswer Close();

    // Called by the run: at its start and its end, where nothing was said
    // or asked yet; its silence said; its output come again, after which a
    // close waits again and an earlier ask has lapsed.
    void Reset();
    void SilenceSaid() { silent_ = true; }
    void OutputCame();
    bool StopWanted() const { return stopWanted_; }

private:
    SteadyClock now_;
    bool silent_ = false;
    bool stopWanted_ = false;
    std::optional<std::chrono::steady_clock::time_point> askedAt_;
};

}  // namespace zemt
