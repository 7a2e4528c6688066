#include "platform/win32/win32_child_process.h"

#include "run/windows_command_line.h"

namespace zemt {

Text SystemErrorText(DWORD error) {
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    Text text = length > 0 ? Text(message, length) : "error " + std::to_string(error);
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    return text;
}

Win32ChildProcess::~Win32ChildProcess() {
    // Only an error in the middle of a run gets here with the child alive:
    // let it finish (never interrupt a flash), draining its output meanwhile.
    char discard[4096];
    while (WaitForSingleObject(process_, 100) == WAIT_TIMEOUT)
        while (Read(discard, sizeof discard) > 0) {
        }
    CloseHandle(process_);
    CloseHandle(thread_);
    CloseHandle(readEnd_);
}

ChildProcess::WaitResult Win32ChildProcess::Wait(int milliseconds) {
    switch (WaitForSingleObject(process_, static_cast<DWORD>(milliseconds))) {
        case WAIT_TIMEOUT: return WaitResult::TimedOut;
        case WAIT_OBJECT_0: return WaitResult::Ended;
        default: return WaitResult::Failed;
    }
}

size_t Win32ChildProcess::Read(char* buffer, size_t capacity) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return 0;
    DWORD count = 0;
    const DWORD wanted = waiting < capacity ? waiting : static_cast<DWORD>(capacity);
    if (!ReadFile(readEnd_, buffer, wanted, &count, nullptr)) return 0;
    // The console tools write in the OEM code page; the window shows ANSI.
    // Converting by length keeps every byte, a NUL included.
    OemToCharBuffA(buffer, buffer, count);
    return count;
}

ExitStatus Win32ChildProcess::Status() const {
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return ExitStatus{};
    return ExitStatus{ExitStatus::Kind::Exited, static_cast<int>(code)};
}

std::unique_ptr<ChildProcess> Win32ChildLauncher::Start(const std::vector<Text>& arguments,
                                                       Text& failureReason) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        failureReason = SystemErrorText(GetLastError());
        return nullptr;
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = readEnd;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;

    Text line = WindowsCommandLine(arguments);  // CreateProcessA may write into it
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line.data(), &inheritable, &inheritable, TRUE,
                                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    // Only the child writes now: once it ends, the pipe reports its end.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        failureReason = SystemErrorText(error);
        return nullptr;
    }
    return std::make_unique<Win32ChildProcess>(process, readEnd);
}

}  // namespace zemt
