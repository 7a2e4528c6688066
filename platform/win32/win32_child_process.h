#pragma once
// Child processes on Windows: CreateProcessA with one anonymous pipe as
// standard input, output and error, a hidden window, and reads that never
// block (PeekNamedPipe first).
#include <windows.h>

#include "run/child_process.h"

namespace zemt {

class Win32ChildProcess : public ChildProcess {
public:
    Win32ChildProcess(const PROCESS_INFORMATION& process, HANDLE readEnd)
        : process_(process.hProcess), thread_(process.hThread), readEnd_(readEnd) {}
    ~Win32ChildProcess() override;
    Win32ChildProcess(const Win32ChildProcess&) = delete;
    Win32ChildProcess& operator=(const Win32ChildProcess&) = delete;

    WaitResult Wait(int milliseconds) override;
    size_t Read(char* buffer, size_t capacity) override;
    ExitStatus Status() const override;

private:
    HANDLE process_;
    HANDLE thread_;
    HANDLE readEnd_;
};

class Win32ChildLauncher : public ChildLauncher {
public:
    std::unique_ptr<ChildProcess> Start(const std::vector<Text>& arguments,
                                        Text& failureReason) override;
};

// The program to start for a name: a path as it is; a bare name (".exe"
// added) beside the updater, else in an absolute folder of PATH. Empty, with
// the places looked in, when there is none.
Text FindProgram(const Text& name, Text& failureReason);

// The system's message for an error code, in words.
Text SystemErrorText(DWORD error);

}  // namespace zemt
