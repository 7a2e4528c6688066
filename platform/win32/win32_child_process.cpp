#include "platform/win32/win32_child_process.h"

#include "run/program_search.h"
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
    CloseHandle(process_);
    CloseHandle(thread_);
    CloseHandle(readEnd_);
}

ChildProcess::WaitResult Win32ChildProcess::Wait(int milliseconds) {
    // An anonymous pipe cannot be waited on: output that already waits ends
    // the wait at once, or a chatty child would fill the pipe and stall
    // until the wait ran out.
    DWORD waiting = 0;
    if (PeekNamedPipe(readEnd_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) milliseconds = 0;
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

namespace {

bool IsAbsoluteFolder(const Text& folder) {
    return (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
           folder.rfind("\\\\", 0) == 0;
}

bool IsFile(const Text& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Text OwnFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const Text own(path, length);
    return own.substr(0, own.find_last_of("\\/"));
}

}  // namespace

Text FindProgram(const Text& name, Text& failureReason) {
    if (name.find_first_of("\\/:") != Text::npos) return name;  // named by its path: no search
    const Text file = name.find('.') == Text::npos ? name + ".exe" : name;
    // The updater's own folder, then PATH.
    std::vector<Text> folders{OwnFolder()};
    char path[32767];
    const DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    for (const Text& folder : SplitList(length > 0 && length < sizeof path ? Text(path, length) : Text(), ';'))
        folders.push_back(folder);
    const PathRules rules{IsAbsoluteFolder,
                          [](const Text& folder, const Text& program) {
                              return folder + (folder.back() == '\\' ? "" : "\\") + program;
                          },
                          IsFile};
    const ProgramSearch search = SearchFolders(folders, file, rules);
    if (search.found.empty())
        failureReason = file + " is neither beside the updater nor in a folder of PATH (looked in " +
                        Joined(search.searched, "; ") + ")";
    return search.found;
}

std::unique_ptr<ChildProcess> Win32ChildLauncher::Start(const std::vector<Text>& arguments,
                                                       Text& failureReason) {
    if (arguments.empty()) {
        failureReason = "no program was named";
        return nullptr;
    }
    const Text program = FindProgram(arguments[0], failureReason);
    if (program.empty()) return nullptr;
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        failureReason = SystemErrorText(GetLastError());
        return nullptr;
    }
    // Only the write end goes to the child. Its input is the null device: a
    // child that read the pipe's read end would eat its own output, or hang.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nothing == INVALID_HANDLE_VALUE) {
        failureReason = SystemErrorText(GetLastError());
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return nullptr;
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nothing;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;

    Text line = WindowsCommandLine(arguments);  // CreateProcessA may write into it
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(program.c_str(), line.data(), &inheritable, &inheritable, TRUE,
                                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    // Only the child writes now: once it ends, the pipe reports its end.
    CloseHandle(writeEnd);
    CloseHandle(nothing);
    if (!started) {
        CloseHandle(readEnd);
        failureReason = SystemErrorText(error);
        return nullptr;
    }
    return std::make_unique<Win32ChildProcess>(process, readEnd);
}

}  // namespace zemt
