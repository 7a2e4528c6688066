#pragma once
// A child process whose standard output and standard error flow into one
// pipe, as the run drives it. Each platform implements it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/text.h"

namespace zemt {

struct ExitStatus {
    enum class Kind { Exited, Signalled, Unknown };
    Kind kind = Kind::Unknown;
    int code = 0;  // exit code, or the number of the signal
    bool Succeeded() const { return kind == Kind::Exited && code == 0; }
};

// What a window's wait can sleep on: the system's handles of the child's
// output and of its end (descriptors on POSIX, HANDLEs on Windows), -1 for
// none. Valid while the child lives.
struct WaitPoints {
    intptr_t output = -1;
    intptr_t end = -1;
    bool Any() const { return output != -1 || end != -1; }
};

class ChildProcess {
public:
    enum class WaitResult { TimedOut, Ended, Failed };

    virtual ~ChildProcess() = default;
    // Waits at most the given time for the child to end. May return TimedOut
    // earlier, once output waits in the pipe.
    virtual WaitResult Wait(int milliseconds) = 0;
    // Reads at most capacity bytes of what waits in the pipe, in the system's
    // 8-bit code page. Never blocks: 0 when nothing waits or the pipe has ended.
    virtual size_t Read(char* buffer, size_t capacity) = 0;
    // Valid once Wait has returned Ended.
    virtual ExitStatus Status() const = 0;
    // What may wake a wait for it now; none by default. The output is left
    // out once it has ended.
    virtual WaitPoints Waitable() const { return {}; }
};

// The run's wait as the window sleeps: until the child's output or end, an
// event for the window, or the time is up, whichever comes first. The
// events that come are handled as they come, as the run's pass handles them.
class WindowWait {
public:
    virtual ~WindowWait() = default;
    // False when the wait saw no end of the child: the cycle then asks the
    // child nothing more (an end that comes just after is seen next cycle).
    virtual bool SleepUntilAnything(const WaitPoints& points, int milliseconds) = 0;
    // The child is about to go: what it gave is waited on no more.
    virtual void ChildGone() {}
};

class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;
    // Starts arguments[0], found by the system's program search, with the
    // arguments as they are (no shell), in the given working folder (the
    // updater's own when empty). On failure gives null and the system's
    // reason in words.
    virtual std::unique_ptr<ChildProcess> StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                                  Text& failureReason) = 0;
    std::unique_ptr<ChildProcess> Start(const std::vector<Text>& arguments, Text& failureReason) {
        return StartIn(arguments, Text(), failureReason);
    }
};

}  // namespace zemt
