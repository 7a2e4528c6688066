#pragma once
// Child processes on Windows: CreateProcessA (as win32_program_start.h
// says, so that the child can spell its own folder) with one pipe as standard
// output and error, the null device as input, and a hidden window. The pipe
// is a named pipe of a unique name, read with overlapped reads, so that the
// window can wait on its read event; reads never block. The child runs in
// a job object of its own, which ends with it.
#include <windows.h>

#include <string>

#include "platform/win32/code_page_text.h"
#include "ports/platform_ports.h"

namespace zemt {

class Win32ChildProcess : public ChildProcess {
public:
    // readEnd is opened for overlapped reads; job holds the child, or is
    // null; the child writes its output in outputCodePage.
    Win32ChildProcess(const PROCESS_INFORMATION& process, HANDLE readEnd, HANDLE job, UINT outputCodePage);
    ~Win32ChildProcess() override;
    Win32ChildProcess(const Win32ChildProcess&) = delete;
    Win32ChildProcess& operator=(const Win32ChildProcess&) = delete;

    WaitResult Wait(int milliseconds) override;
    size_t Read(char* buffer, size_t capacity) override;
    ExitStatus Status() const override;
    void End(Ending how) override;
    WaitPoints Waitable() const override;

private:
    // Holds what the pipe has given, starting the next read when nothing is
    // held; never waits.
    void Collect();

    HANDLE process_;
    HANDLE thread_;
    HANDLE readEnd_;
    HANDLE job_;               // the run's job, which holds the child and all it starts
    OVERLAPPED overlapped_{};  // its event is set while a read has completed and not been collected
    bool pending_ = false;     // a read is under way
    bool ended_ = false;       // the child's output has ended
    size_t held_ = 0;          // bytes of buffer_ from at_ not read yet
    size_t at_ = 0;
    char buffer_[64 * 1024];
    CodePageToUtf8 text_;
    std::string turned_;  // UTF-8 from turnedAt_ not read yet
    size_t turnedAt_ = 0;
};

class Win32ChildLauncher : public ChildLauncher {
public:
    std::unique_ptr<ChildProcess> StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                          Text& failureReason) override;
    std::optional<Text> FolderItCannotRunFrom(const Text& program) override;
};

// The program to start for a name: a path as it is; a bare name (".exe"
// added) in the updater's avrdude folder, else in an absolute folder of PATH. Empty, with
// the places looked in, when there is none.
Text FindProgram(const Text& name, Text& failureReason);

// The system's message for an error code, in words.
Text SystemErrorText(DWORD error);

}  // namespace zemt
