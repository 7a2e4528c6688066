#include "platform/win32/win32_child_process.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win32/win32_working_folder.h"
#include "command/program_search.h"
#include "command/windows_command_line.h"
#include "platform/win32/system_libraries.h"
#include "platform/win32/win32_program_start.h"
#include "words/catalogue.h"

namespace zemt {

Text SystemErrorText(DWORD error) {
    char* message = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    Text text =
        length > 0 ? Text(message, length) : Say(Message::SystemErrorNumber, {{"number", std::to_string(error)}});
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    return text;
}

Win32ChildProcess::Win32ChildProcess(const PROCESS_INFORMATION& process, HANDLE readEnd, HANDLE job,
                                     UINT outputCodePage)
    : process_(process.hProcess), thread_(process.hThread), readEnd_(readEnd), job_(job), text_(outputCodePage) {
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped_.hEvent) ended_ = true;  // output is then lost, but the child is still waited for
    Collect();  // the first read is under way from the start: its event then tells of output
}

Win32ChildProcess::~Win32ChildProcess() {
    if (pending_) {  // the read writes into this object: it ends before the object does
        CancelIoEx(readEnd_, &overlapped_);
        DWORD count = 0;
        GetOverlappedResult(readEnd_, &overlapped_, &count, TRUE);
    }
    if (overlapped_.hEvent) CloseHandle(overlapped_.hEvent);
    if (job_) {
        // Whatever the child started and left behind is ended with it; a
        // child still at work is never cut off here.
        if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) TerminateJobObject(job_, 1);
        CloseHandle(job_);
    }
    CloseHandle(process_);
    CloseHandle(thread_);
    CloseHandle(readEnd_);
}

void Win32ChildProcess::Collect() {
    while (!ended_ && held_ == 0) {
        if (!pending_) {
            if (!ReadFile(readEnd_, buffer_, sizeof buffer_, nullptr, &overlapped_) &&
                GetLastError() != ERROR_IO_PENDING) {
                ended_ = true;  // the pipe is broken: the child and all it started have ended their output
                return;
            }
            pending_ = true;
        }
        DWORD count = 0;
        if (!GetOverlappedResult(readEnd_, &overlapped_, &count, FALSE)) {
            if (GetLastError() != ERROR_IO_INCOMPLETE) {
                pending_ = false;
                ended_ = true;
            }
            return;  // under way still: its event is set when it completes
        }
        pending_ = false;
        at_ = 0;
        held_ = count;
    }
}

ChildProcess::WaitResult Win32ChildProcess::Wait(int milliseconds) {
    Collect();
    if (held_ > 0 || turnedAt_ < turned_.size()) milliseconds = 0;  // output waits: it is read at once
    const HANDLE handles[] = {process_, overlapped_.hEvent};
    switch (WaitForMultipleObjects(ended_ ? 1 : 2, handles, FALSE, static_cast<DWORD>(milliseconds))) {
        case WAIT_OBJECT_0: return WaitResult::Ended;
        case WAIT_OBJECT_0 + 1:  // output came
        case WAIT_TIMEOUT: return WaitResult::TimedOut;
        default: return WaitResult::Failed;
    }
}

size_t Win32ChildProcess::Read(char* buffer, size_t capacity) {
    // The child writes in its code page, the core reads UTF-8: a byte may
    // become up to three, and what does not fit waits in turned_.
    while (turned_.size() - turnedAt_ < capacity) {
        Collect();
        if (held_ == 0) break;
        const size_t count = std::min(held_, capacity);
        if (turnedAt_ > 0) {
            turned_.erase(0, turnedAt_);
            turnedAt_ = 0;
        }
        text_.Convert(buffer_ + at_, count, turned_);
        at_ += count;
        held_ -= count;
    }
    if (ended_ && held_ == 0) text_.Finish(turned_);
    const size_t copied = std::min(capacity, turned_.size() - turnedAt_);
    std::memcpy(buffer, turned_.data() + turnedAt_, copied);
    turnedAt_ += copied;
    if (turnedAt_ == turned_.size()) {
        turned_.clear();
        turnedAt_ = 0;
    }
    return copied;
}

WaitPoints Win32ChildProcess::Waitable() const {
    return {ended_ ? -1 : reinterpret_cast<intptr_t>(overlapped_.hEvent), reinterpret_cast<intptr_t>(process_)};
}

void Win32ChildProcess::End(Ending) {
    // A console program without a console has no request it could answer:
    // either way the job ends, and everything in it.
    if (!job_ || !TerminateJobObject(job_, 1)) TerminateProcess(process_, 1);
}

ExitStatus Win32ChildProcess::Status() const {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return ExitStatus{};
    return ExitStatus{ExitStatus::Kind::Exited, static_cast<int>(code)};
}

namespace {

bool IsAbsoluteFolder(const Text& folder) {
    return (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
           folder.rfind("\\\\", 0) == 0;
}

bool IsFile(const Text& path) { return Win32FileKind(path) == WorkingFolder::Kind::File; }

Text FolderOf(const Text& path) { return path.substr(0, path.find_last_of("\\/")); }

}  // namespace

Text FindProgram(const Text& name, Text& failureReason) {
    if (name.find_first_of("\\/:") != Text::npos) return name;  // named by its path: no search
    const Text file = name.find('.') == Text::npos ? name + ".exe" : name;
    // The updater's own avrdude folder, then PATH.
    std::vector<Text> folders{AvrdudeFolder()};
    char path[32767];
    const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    for (const Text& folder : SplitList(length > 0 && length < sizeof path ? Text(path, length) : Text(), ';'))
        folders.push_back(folder);
    const PathRules rules{
        IsAbsoluteFolder,
        [](const Text& folder, const Text& program) { return folder + (folder.back() == '\\' ? "" : "\\") + program; },
        IsFile};
    const ProgramSearch search = SearchFolders(folders, file, rules);
    if (search.found.empty())
        failureReason =
            Say(Message::NotBesideNorInPath, {{"program", file}, {"folders", Joined(search.searched, "; ")}});
    return search.found;
}

namespace {

// The child's standard handles: the write end of its output pipe for its
// output and its errors, the null device for its input; and the read end,
// which stays with the updater.
struct ChildPipes {
    HANDLE readEnd = INVALID_HANDLE_VALUE;
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    HANDLE nothing = INVALID_HANDLE_VALUE;
};

// An anonymous pipe cannot be read overlapped, so cannot be waited on: a
// named pipe of a name no other pipe has, made here first (no one can have
// made it before), for this machine only, with one instance, which the
// write end takes at once. Only the write end goes to the child. Its input
// is the null device: a child that read the pipe's read end would eat its
// own output, or hang. False, and why, when any of them cannot be made.
bool MakeChildPipes(SECURITY_ATTRIBUTES& inheritable, ChildPipes& pipes, Text& failureReason) {
    static std::atomic<unsigned> made{0};
    const Text name = "\\\\.\\pipe\\zemt-riro-updater-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(made++) + "-" + std::to_string(GetTickCount64());
    pipes.readEnd = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024, 0, nullptr);
    if (pipes.readEnd != INVALID_HANDLE_VALUE)
        pipes.writeEnd =
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pipes.writeEnd != INVALID_HANDLE_VALUE)
        pipes.nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pipes.nothing != INVALID_HANDLE_VALUE) return true;
    failureReason = SystemErrorText(GetLastError());
    for (HANDLE handle : {pipes.readEnd, pipes.writeEnd})
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return false;
}

// The run's job, which holds the child and all it starts. Where the system
// refuses a job (an older Windows inside a job of its own), none: the child
// runs without one and End ends the child alone.
HANDLE JobFor(HANDLE process) {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job && !AssignProcessToJobObject(job, process)) {
        CloseHandle(job);
        job = nullptr;
    }
    return job;
}

}  // namespace

std::unique_ptr<ChildProcess> Win32ChildLauncher::StartIn(const std::vector<Text>& arguments, const Text& workingFolder,
                                                          Text& failureReason) {
    if (arguments.empty()) {
        failureReason = Say(Message::NoProgramNamed);
        return nullptr;
    }
    const Text found = FindProgram(arguments[0], failureReason);
    if (found.empty()) return nullptr;
    const std::optional<ProgramStart> start = HowToStart(found);
    if (!start) {
        failureReason = Say(Message::FolderNameUnspellable, {{"folder", FolderOf(found)}});
        return nullptr;
    }
    std::vector<Text> handed = arguments;
    handed.insert(handed.begin() + 1, start->leadingArguments.begin(), start->leadingArguments.end());
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    ChildPipes pipes;
    if (!MakeChildPipes(inheritable, pipes, failureReason)) return nullptr;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = pipes.nothing;
    startup.hStdOutput = pipes.writeEnd;
    startup.hStdError = pipes.writeEnd;
    Text line = WindowsCommandLine(handed);  // CreateProcessA may write into it
    PROCESS_INFORMATION process{};
    // Started suspended, so that it is in the run's job before it can start
    // anything of its own.
    const BOOL started = CreateProcessA(start->path.c_str(), line.data(), &inheritable, &inheritable, TRUE,
                                        NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr,
                                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process);
    const DWORD error = GetLastError();
    // Only the child writes now: once it ends, the pipe reports its end.
    CloseHandle(pipes.writeEnd);
    CloseHandle(pipes.nothing);
    if (!started) {
        CloseHandle(pipes.readEnd);
        failureReason = SystemErrorText(error);
        return nullptr;
    }
    HANDLE job = JobFor(process.hProcess);
    ResumeThread(process.hThread);
    return std::make_unique<Win32ChildProcess>(process, pipes.readEnd, job, start->outputCodePage);
}

std::optional<Text> Win32ChildLauncher::FolderItCannotRunFrom(const Text& name) {
    Text notFound;
    const Text found = FindProgram(name, notFound);
    if (found.empty() || HowToStart(found)) return std::nullopt;
    return FolderOf(found);
}

}  // namespace zemt
