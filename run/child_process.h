#pragma once
// A child process whose standard output and standard error flow into one
// pipe, as the run drives it. Each platform implements it.
#include <cstddef>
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
};

class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;
    // Starts arguments[0], found by the system's program search, with the
    // arguments as they are (no shell). On failure gives null and the
    // system's reason in words.
    virtual std::unique_ptr<ChildProcess> Start(const std::vector<Text>& arguments,
                                                Text& failureReason) = 0;
};

}  // namespace zemt
