#pragma once
// Child processes on POSIX: found by the program search on PATH's absolute
// folders, started by posix_spawn (an argument vector, no shell), standard
// output and standard error into one non-blocking pipe, standard input from
// the null device. The child leads a process group of its own, which
// ends with it.
#include <sys/types.h>

#include "ports/platform_ports.h"

namespace zemt {

class PosixChildProcess : public ChildProcess {
public:
    PosixChildProcess(pid_t pid, int readEnd);
    ~PosixChildProcess() override;
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;

    WaitResult Wait(int milliseconds) override;
    size_t Read(char* buffer, size_t capacity) override;
    ExitStatus Status() const override { return status_; }
    void End(Ending how) override;
    WaitPoints Waitable() const override;

private:
    bool Reap();  // true once the child has ended and its status is kept

    pid_t pid_;
    int processFd_;  // pidfd: readable when the child ends; -1 where the kernel has none
    int readEnd_;
    bool pipeEnded_ = false;
    bool reaped_ = false;
    ExitStatus status_;
};

class PosixChildLauncher : public ChildLauncher {
public:
    std::unique_ptr<ChildProcess> StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                          Text& failureReason) override;
};

}  // namespace zemt
